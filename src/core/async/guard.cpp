/*
 * Awaits a void task, then asks the guard's copy whether it holds.
 */
#include "core/async/guard.h"

QCoro::Task<bool> Guard::_waitDone(Guard guard, QCoro::Task<> task)
{
    co_await std::move(task);
    co_return guard.holds();
}
