// blurby: the FILE_ID.DIZ utility.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/command_line.h"

int main(int argc, char** argv) { return blurby::RunCommandLine(argc, argv); }
