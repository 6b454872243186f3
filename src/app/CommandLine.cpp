/*
 * Reads the arguments with QCommandLineParser before any application object exists. answer returns
 * help, version or usage-error text with an exit code, or nullopt when the app should start.
 * describe registers Qt's own options and -reverse as hidden, so a normal launch is not rejected.
 * hasDisplay decides from the environment and the arguments alone whether a window could open.
 */
#include "CommandLine.h"

#include "platform/BundleInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace CommandLine {

namespace {
void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "BraskVPN, a VPN client with metered connection time.\n"
        "One window per data root: a second launch on the same root shows the running window and exits.\n"
        "\n"
        "Environment:\n"
        "  BRASKVPN_ROOT        keep every file under this folder instead of the XDG base directories\n"
        "  BRASKVPN_DEPLOYMENT  the deployment file to use (relays, keys, web server)"));
    parser.addHelpOption();
    parser.addVersionOption();
    // Qt's own options (a session manager restarts the app with -session) reach QGuiApplication untouched.
    for (const char* name :
         {"platform", "platformtheme", "qwindowgeometry", "qwindowtitle", "display", "session", "name"}) {
        // Each option takes a value, so "-platform offscreen" parses as one option and leaves no
        // stray positional argument for answer to reject.
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);
}
} // namespace

std::optional<Answer> answer(const QStringList& arguments)
{
    QCommandLineParser parser;
    // In this mode "-platform" is read as the long option "platform" rather than as a bundle of
    // one-letter options, which matches how Qt's options are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    describe(parser);
    const bool parsed = parser.parse(arguments);
    // Help and version are checked before the parse result, so "--help --bogus" still prints help
    // and exits with 0.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        // Without an application object the parser cannot name the program.
        return Answer{
            parser.helpText().replace(QStringLiteral("<executable_name>"), QCoreApplication::applicationName()), 0};
    if (parser.isSet(QStringLiteral("version")))
        return Answer{QStringLiteral("%1 %2 (build %3)\n")
                          .arg(QCoreApplication::applicationName(), platform::BundleInfo::shortVersion(),
                               platform::BundleInfo::buildNumber()),
                      0};
    if (!parsed)
        return Answer{
            QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(QCoreApplication::applicationName(), parser.errorText()),
            2};
    // A leftover word such as "foo" is a usage error with exit code 2, the same code as a parse
    // failure.
    if (!parser.positionalArguments().isEmpty())
        return Answer{QStringLiteral("%1: unexpected argument '%2'\nTry '%1 --help'.\n")
                          .arg(QCoreApplication::applicationName(), parser.positionalArguments().first()),
                      2};
    return std::nullopt;
}

bool hasDisplay(const QStringList& arguments)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    // Only the exact tokens count; a "--platform=xcb" form does not match here.
    if (arguments.contains(QStringLiteral("-platform")) || arguments.contains(QStringLiteral("--platform")))
        return true;
    // An empty variable counts as unset.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace CommandLine
