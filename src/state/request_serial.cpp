/*
 * Gives requests without a result a bool answer, so that awaitRead() can wait for them too.
 */
#include "state/request_serial.h"

QCoro::Task<bool> doneOf(QCoro::Task<> send)
{
    co_await std::move(send);
    co_return true;
}

QCoro::Task<ReadAnswer<bool>> awaitDone(Guard guard, QCoro::Task<> send)
{
    QCoro::Task<bool> read = doneOf(std::move(send));
    return awaitRead(std::move(guard), std::move(read));
}
