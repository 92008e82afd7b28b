#pragma once

// The key that QtTreeWidget::signalItemToolBtnClicked passes for a row's tool
// button. Sync has no button of its own: it names the tooltip that the
// Download button shows on a project that is downloaded already.
namespace TreeToolButton {
enum Key : int {
    Sync = 0,
    Download = 1,
    ClearLocal = 2,
    OpenFolder = 3,
    OpenGitee = 4,
    OpenGithub = 5,
    OpenRepoUrl = 6,
    Share = 7,
};
inline constexpr int kKeyCount = 8;
} // namespace TreeToolButton
