/*
 * Maps a menu entry's display text to a command by walking an ordered table, and maps the opening
 * commands to https addresses built from the deployment's hosts. The deployment values are read on
 * every call, not cached. emailEntryText joins the e-mail label and the contact address, which is
 * why that entry is matched by substring rather than exactly.
 */
#include "menucommand.h"

#include "deployment.h"

namespace {

enum class Match { Exact, Contains };

struct Entry
{
    Match match;
    const char *text;
    MenuCommand command;
};

// Tried in this order; the first match acts.
const Entry kEntries[] = {
    {Match::Exact, MenuText::kForum, MenuCommand::OpenForum},
    {Match::Exact, MenuText::kShop, MenuCommand::OpenShop},
    {Match::Exact, MenuText::kWebSite, MenuCommand::OpenWebSite},
    {Match::Contains, MenuText::kEmailWord, MenuCommand::CopyEmail},
    {Match::Exact, MenuText::kCheckUpdate, MenuCommand::CheckUpdate},
    {Match::Exact, MenuText::kShareBoth, MenuCommand::ShareBoth},
    {Match::Exact, MenuText::kShareGiteeOnly, MenuCommand::ShareGiteeOnly},
    {Match::Exact, MenuText::kSystemBrowser, MenuCommand::UseSystemBrowser},
    {Match::Exact, MenuText::kBuiltInBrowser, MenuCommand::UseBuiltInBrowser},
    {Match::Contains, MenuText::kHideWord, MenuCommand::HideOnClose},
    {Match::Exact, MenuText::kQuitOnClose, MenuCommand::QuitOnClose},
    {Match::Exact, MenuText::kColours, MenuCommand::ChooseColour},
    {Match::Exact, MenuText::kFeedback, MenuCommand::OpenFeedback},
    {Match::Exact, MenuText::kHelp, MenuCommand::ShowHelp},
    {Match::Exact, MenuText::kQuit, MenuCommand::Quit},
};

// The scheme is always https; the path defaults to an empty string.
QUrl httpsUrl(const QString &host, const QString &path = QString())
{
    return QUrl(hostUrl(QStringLiteral("https"), host, path));
}

} // namespace

MenuCommand menuCommandFor(const QString &text)
{
    for (const Entry &entry : kEntries) {
        const QString wanted = QString::fromUtf8(entry.text);
        // Order matters: "退出程序" matches kQuitOnClose exactly before kQuit is tried, and "邮箱:" plus
        // any address contains "邮箱", so it gives CopyEmail.
        const bool matches = entry.match == Match::Exact ? text == wanted : text.contains(wanted);
        if (matches)
            return entry.command;
    }
    // The on/off entries and submenu titles reach here.
    return MenuCommand::None;
}

QUrl menuCommandUrl(MenuCommand command)
{
    const DeploymentValues &values = deployment();
    switch (command) {
    case MenuCommand::OpenForum:
        return httpsUrl(values.forumHost);
    case MenuCommand::OpenShop:
        return httpsUrl(values.shopHost);
    case MenuCommand::OpenWebSite:
        return httpsUrl(values.webHost);
    case MenuCommand::OpenFeedback:
        return httpsUrl(values.forumHost, QLatin1String(kFeedbackPath));
    // CopyEmail, Quit and every other non-opening command give an empty QUrl.
    default:
        return QUrl();
    }
}

QString emailEntryText()
{
    return QString::fromUtf8(MenuText::kEmail) + deployment().contactEmail;
}
