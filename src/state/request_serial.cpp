#include "state/request_serial.h"

namespace {

QCoro::Task<bool> sent(QCoro::Task<> send)
{
    co_await std::move(send);
    co_return true;
}

} // namespace

QCoro::Task<ReadAnswer<bool>> awaitDone(RequestTicket ticket, QCoro::Task<> send)
{
    QCoro::Task<bool> read = sent(std::move(send));
    return awaitRead(std::move(ticket), std::move(read));
}
