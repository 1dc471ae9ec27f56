#pragma once

#include "core/async/guard.h"
#include "data/models/page.h"
#include "state/request_serial.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

// Lists read from the back-end a page at a time (the takeout list, the order history, the points
// records). A holder keeps a PagedList<T> in its state record and one PagedLoad beside it:
//
//   refresh / a filter change:  _load(m_paging.first())            page 1, replaces the rows
//   "加载更多" / scrolled to end: if (auto t = m_paging.next(list)) _load(*t)   once at a time
//
//   QCoro::Task<> Holder::_load(PageTicket ticket)
//   {
//       QCoro::Task<Page<T>> read = m_repository->somePage(..., ticket.page(), ticket.per());
//       return _readPage(ticket, &State::list, std::move(read));   // StateHolder
//   }
//
// which marks the list as loading, waits through the ticket's guard (awaitPage()) and, unless the
// answer is dropped (from before a later refresh, or the holder is gone), writes it with
// PagedList::take().
//
// Every request is numbered: first() starts a new series, and the ticket's guard holds only while
// no later series was started, so an answer of an earlier series (a page read for the previous
// filter, a "加载更多" from before a refresh) is dropped when it arrives, and an old page never
// shows under a new filter. next() gives nothing while a page is
// being read, once `total` rows are shown, after a page that came back empty, and after a filter
// change whose first page has not come yet. A page shorter than asked for ends nothing: a back-end
// may send fewer rows than `per`, and the rest are still reached as long as `total` says so.

class PagedLoad;

// One numbered page request and the guard its answer is written under.
class PageTicket
{
public:
    int page() const { return m_page; }
    int per() const { return m_per; }
    // A further page, appended to the rows shown; page 1 replaces them.
    bool append() const { return m_append; }
    // Holds while no later first() was asked for and the loader still lives: the answer may be
    // written.
    const Guard &guard() const { return m_guard; }

private:
    friend class PagedLoad;
    PageTicket(int page, int per, bool append, RequestTicket request)
        : m_page(page)
        , m_per(per)
        , m_append(append)
        , m_guard(std::move(request))
    {
    }

    int m_page;
    int m_per;
    bool m_append;
    Guard m_guard;
};

// What came back for one ticket: the page in `value`, or why there is none.
template<typename T> using PageAnswer = ReadAnswer<Page<T>>;

// The rows of a paged list and where its reading stands; a field of a holder's state record.
template<typename T> struct PagedList
{
    // The rows loaded so far, in the order received.
    QList<T> items;
    // The back-end's total for the list's filter.
    qint64 total = 0;
    // The last page loaded.
    int page = 1;
    // A first page is being read.
    bool loading = false;
    // A further page is being read.
    bool loadingMore = false;
    // The last page read came back empty: the back-end has nothing further, whatever `total`
    // says, and asking again would show nothing new.
    bool ended = false;
    // The filter changed and its first page has not come yet: the rows are the previous filter's,
    // so no further page of the new one may be appended to them.
    bool filterChanged = false;

    bool hasMore() const { return !ended && !filterChanged && items.size() < total; }
    bool isBlank() const { return !loading && items.isEmpty(); }

    // The filter changed: page 1 is next, and the rows shown stay until its answer.
    void restart()
    {
        page = 1;
        filterChanged = true;
    }

    // A read starts.
    void begin(const PageTicket &ticket)
    {
        loading = !ticket.append();
        loadingMore = ticket.append();
    }

    // Writes what came back for the ticket (never a dropped answer): the page's rows replace the
    // list (page 1) or follow it (a further page); a failure only ends the read, the rows stay.
    void take(const PageTicket &ticket, const PageAnswer<T> &answer)
    {
        loading = false;
        loadingMore = false;
        if (answer.kind != PageAnswer<T>::Kind::Value || !answer.value)
            return;
        const Page<T> &got = *answer.value;
        if (ticket.append())
            items.append(got.items);
        else
            items = got.items;
        total = got.total;
        page = ticket.page();
        ended = got.items.isEmpty();
        filterChanged = false;
    }

    friend bool operator==(const PagedList &, const PagedList &) = default;
};

// Numbers the page requests of one list and decides which may be sent.
class PagedLoad
{
public:
    explicit PagedLoad(int per = 20)
        : m_per(per)
    {
    }
    PagedLoad(const PagedLoad &) = delete;
    PagedLoad &operator=(const PagedLoad &) = delete;

    int per() const { return m_per; }

    // Page 1, for a refresh or a filter change. Every answer asked for before is dropped.
    PageTicket first() { return PageTicket(1, m_per, false, m_series.next()); }

    // The page after the list's last one, or none: while a page is being read, when nothing is
    // left, or before the first page of a new filter has come.
    template<typename T> std::optional<PageTicket> next(const PagedList<T> &list) const
    {
        if (list.loading || list.loadingMore || !list.hasMore())
            return std::nullopt;
        return PageTicket(list.page + 1, m_per, true, m_series.latest());
    }

private:
    int m_per;
    RequestSerial m_series;
};

// Waits for one page read through the ticket's guard and says what came back (awaitRead()).
template<typename T> QCoro::Task<PageAnswer<T>> awaitPage(PageTicket ticket, QCoro::Task<Page<T>> read)
{
    return awaitRead(ticket.guard(), std::move(read));
}
