#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <memory>
#include <utility>

// Keeps an object on a thread of its own, made and destroyed there: a server run this way sends as fast
// as the network takes it, whatever the test's own thread is busy with. read() asks the object something
// on its thread and waits for the answer.
template <typename T> class OnOwnThread {
public:
    template <typename Make> explicit OnOwnThread(Make make)
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_anchor, [&] { m_object.reset(make()); }, Qt::BlockingQueuedConnection);
    }
    ~OnOwnThread()
    {
        QMetaObject::invokeMethod(&m_anchor, [&] { m_object.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    OnOwnThread(const OnOwnThread&) = delete;
    OnOwnThread& operator=(const OnOwnThread&) = delete;

    template <typename Read> auto read(Read read) const
    {
        decltype(read(std::declval<T&>())) value{};
        QMetaObject::invokeMethod(const_cast<QObject*>(&m_anchor), [&] { value = read(*m_object); },
                                  Qt::BlockingQueuedConnection);
        return value;
    }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<T> m_object;
};
