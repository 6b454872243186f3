#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets: the input as bytes, a Qt application object for the decoders that need
// one, a private root for the ones that read files, and a check that aborts (a finding) when broken.
namespace fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Every file the targets write goes under one temporary BRASKVPN_ROOT, removed at exit.
inline void useOwnRoot()
{
    static QTemporaryDir* root = [] {
        auto* dir = new QTemporaryDir;
        if (!dir->isValid())
            std::abort();
        qputenv("BRASKVPN_ROOT", dir->path().toUtf8());
        std::atexit([] { delete root; });
        return dir;
    }();
    (void)root;
}

inline void app()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)instance;
}

// An invariant of the decoder under test; breaking it is a fault, reported like a crash.
inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace fuzz
