/*
 * Fans several running tasks into one awaitable list. Each task is wrapped by a delivery coroutine
 * that appends its value to a shared FanIn and counts down, and collect suspends until the count
 * reaches zero. Results come out in completion order, not input order.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// Awaits tasks that already run together and gives their results in the order they finished.
namespace CompletionOrder {

namespace detail {
template <typename T> struct FanIn {
    QList<T> results;
    std::size_t remaining = 0;
    std::coroutine_handle<> waiter;

    void add(T value) {
        results.append(std::move(value));
        // The waiter is cleared before resuming, so it can never be resumed twice. With no waiter
        // yet, because every task finished before collect suspended, nothing resumes and
        // await_ready sees zero.
        if (--remaining == 0 && waiter)
            std::exchange(waiter, {}).resume();
    }
};

template <typename T> struct AllFinished {
    FanIn<T>* fanIn;
    bool await_ready() const noexcept { return fanIn->remaining == 0; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { fanIn->waiter = handle; }
    void await_resume() const noexcept {}
};

template <typename T> QCoro::Task<> deliver(QCoro::Task<T> task, std::shared_ptr<FanIn<T>> fanIn) {
    T value = co_await std::move(task);
    fanIn->add(std::move(value));
}
} // namespace detail

template <typename T> QCoro::Task<QList<T>> collect(std::vector<QCoro::Task<T>> tasks) {
    auto fanIn = std::make_shared<detail::FanIn<T>>();
    // An empty vector leaves remaining at 0, so collect returns an empty list without suspending.
    fanIn->remaining = tasks.size();
    fanIn->results.reserve(qsizetype(tasks.size()));
    std::vector<QCoro::Task<>> deliveries;
    deliveries.reserve(tasks.size());
    for (auto& task : tasks)
        deliveries.push_back(detail::deliver(std::move(task), fanIn));
    co_await detail::AllFinished<T>{fanIn.get()};
    co_return std::move(fanIn->results);
}

} // namespace CompletionOrder
