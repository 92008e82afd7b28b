/*
 * Parses a command word and then its options and operands, touching nothing. Each option argument
 * is offered first to the ignored options, then to the options of the command given, through
 * takeOption, which may take the next argument as the value. The first missing value, unknown
 * option or operand to init turns the whole result into an Invalid one that holds only the
 * message.
 */
#include "repoarguments.h"

namespace {

// One accepted option; either spelling may be absent.
struct Option
{
    const char *shortName; // "-u", or nullptr
    const char *longName;  // "--manifest-url", or nullptr
    bool takesValue;
};

// Matches argument against option. For a value option the value is taken
// from "--long=value" or from the next argument (index advanced).
// Returns false when the argument is not this option; sets error when it is
// but its value is missing.
bool takeOption(const QStringList &arguments, int &index, const Option &option,
                QString *value, QString *error)
{
    const QString &argument = arguments.at(index);
    const bool isShort = option.shortName && argument == QLatin1String(option.shortName);
    const bool isLong = option.longName && argument == QLatin1String(option.longName);
    const QString longWithValue = option.longName ? QLatin1String(option.longName) + QLatin1Char('=')
                                                  : QString();
    // The "--long=value" form is tried first and only for value options, so "--groups=a,b" gives
    // "a,b", "--groups=" gives an empty value, and "--detach=x" is no option at all.
    if (option.takesValue && option.longName && argument.startsWith(longWithValue)) {
        *value = argument.mid(longWithValue.size());
        return true;
    }
    // Only exact spellings match: "-uURL" is not taken as -u with a value.
    if (!isShort && !isLong)
        return false;
    if (!option.takesValue)
        return true;
    // The option is still reported as found, with error set, so the caller says the value is
    // missing rather than that the option is unknown.
    if (index + 1 >= arguments.size()) {
        *error = QStringLiteral("option %1 needs a value").arg(argument);
        return true;
    }
    *value = arguments.at(++index);
    return true;
}

// Every other field keeps its default.
RepoArguments invalid(const QString &message)
{
    RepoArguments result;
    result.error = message;
    return result;
}

} // namespace

RepoArguments RepoArguments::parse(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return invalid(QStringLiteral("no command given"));

    RepoArguments result;
    const QString command = arguments.first();
    // Help ignores every argument after it.
    if (command == QLatin1String("help") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        result.command = Command::Help;
        return result;
    }
    // Only the first argument can be the command: "-u URL init" is an unknown command.
    if (command == QLatin1String("init"))
        result.command = Command::Init;
    else if (command == QLatin1String("sync"))
        result.command = Command::Sync;
    else if (command == QLatin1String("list"))
        result.command = Command::List;
    else
        return invalid(QStringLiteral("unknown command \"%1\"").arg(command));

    // Accepted for compatibility with existing command lines; there is
    // neither a clone bundle nor a tool self-update to skip.
    static const Option kIgnored[] = {{nullptr, "--no-clone-bundle", false}, {nullptr, "--no-repo-verify", false}};
    static const Option kUrl{"-u", "--manifest-url", true};
    static const Option kBranch{"-b", "--manifest-branch", true};
    static const Option kDetach{"-d", "--detach", false};
    static const Option kForceSync{nullptr, "--force-sync", false};
    static const Option kNameOnly{"-n", "--name-only", false};
    static const Option kAll{"-a", "--all", false};
    static const Option kGroups{"-g", "--groups", true};
    static const Option kRegex{"-r", "--regex", true};

    // After the first "--", every argument is an operand, a second "--" included.
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is an operand too; init takes no operands at all.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            if (result.command == Command::Init)
                return invalid(QStringLiteral("init takes no argument \"%1\"").arg(argument));
            result.projects << argument;
            continue;
        }

        QString value;
        QString error;
        bool known = false;
        // The ignored options are accepted after any of the three commands; takeOption never sets
        // value or error for them, as they take none.
        for (const Option &option : kIgnored)
            known = known || takeOption(arguments, i, option, &value, &error);
        // An option of another command stays unknown here, so "sync -n" is rejected.
        switch (result.command) {
        case Command::Init:
            if (!known && takeOption(arguments, i, kUrl, &value, &error)) {
                known = true;
                result.manifestUrl = value;
            } else if (!known && takeOption(arguments, i, kBranch, &value, &error)) {
                known = true;
                result.manifestBranch = value;
            }
            break;
        case Command::Sync:
            if (!known && takeOption(arguments, i, kDetach, &value, &error))
                known = result.detach = true;
            else if (!known && takeOption(arguments, i, kForceSync, &value, &error))
                known = result.forceSync = true;
            break;
        case Command::List:
            if (!known && takeOption(arguments, i, kNameOnly, &value, &error)) {
                known = result.nameOnly = true;
            } else if (!known && takeOption(arguments, i, kAll, &value, &error)) {
                known = result.all = true;
            } else if (!known && takeOption(arguments, i, kGroups, &value, &error)) {
                known = true;
                // Repeated -g and -r options add up rather than replace.
                result.groups << value;
            } else if (!known && takeOption(arguments, i, kRegex, &value, &error)) {
                known = true;
                result.patterns << value;
            }
            break;
        default:
            break;
        }
        // Tested before known, since a missing value leaves known true.
        if (!error.isEmpty())
            return invalid(error);
        if (!known)
            return invalid(QStringLiteral("unknown option \"%1\" for %2").arg(argument, command));
    }

    return result;
}

QString RepoArguments::usage()
{
    return QStringLiteral(
        "usage: repo init -u URL [-b BRANCH] [--no-clone-bundle]\n"
        "       repo sync [--detach] [--force-sync] [--no-repo-verify] [--no-clone-bundle] [NAME|PATH...]\n"
        "       repo list [-n] [-a] [-g GROUP] [-r TEXT] [NAME|PATH...]\n"
        "\n"
        "init   creates .repo/ in the current directory with a checkout of the manifest\n"
        "       repository in .repo/manifests/ (again: switches address or branch)\n"
        "sync   brings the manifest checkout up to date, then fetches and checks out\n"
        "       the named projects (all when none is named), detached at the manifest's\n"
        "       revision; --force-sync overwrites local changes\n"
        "list   prints \"PATH :,: NAME :,: URL\" per checked-out project; -a every\n"
        "       project, -n names only, -g GROUP only that group, -r TEXT paths or names\n"
        "       matching the expression TEXT without regard to case\n");
}
