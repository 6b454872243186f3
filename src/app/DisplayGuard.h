#pragma once

// Held while the GUI application object is made. If Qt cannot open the display (a display variable that
// names no reachable server, a missing platform plugin) it gives up with a fatal message of many lines;
// this prints one clear line, then what Qt said on the way and its fatal message, one escaped line each,
// and exits with code 2. Messages of a successful start are passed on when the guard ends.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};
