#pragma once

#include <initializer_list>

// Signal dispositions across exec: an ignored signal stays ignored in the new program and a blocked one
// stays blocked. What the process that started us asked for itself (nohup, a script's background job)
// must not reach the programs we start: a service that ignores SIGTERM cannot be stopped.
namespace platform::SignalDefaults {

// Every signal to its default action, none blocked. For a child between fork and exec (a QProcess child
// modifier): async-signal-safe, and the parent's handlers never run in the child.
void resetAllForExec() noexcept;

// The given signals to their default action and unblocked, whatever this process inherited. Called first
// thing by a program that takes them as commands, before it installs its handlers for them.
void takeAsCommands(std::initializer_list<int> signalNumbers);

} // namespace platform::SignalDefaults
