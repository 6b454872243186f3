#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// Text that came from a file, a peer or the environment, made safe for a log line: every control
// character (C0, DEL, C1) and the Unicode line and paragraph separators become a visible escape
// (\n, \r, \t, \xNN, \u2028), and a backslash is doubled so an escape cannot be forged either. A value
// can then never start a line of its own or rewrite the terminal that shows the log.
QString logEscaped(QStringView text);

} // namespace platform
