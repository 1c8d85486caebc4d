#pragma once
// The picture behind everything: background, title bar, information box and
// status frame, painted once at start-up.
namespace blurby {
void DrawMainFrame();
}
