#pragma once

#include <QObject>
#include <QPointer>

// Holds an owner's "a read is out" mark for as long as it lives, and takes it back when it goes,
// however the read ended (answer or exception), unless the owner went first. Kept in a block around
// the wait of a single-flight loop:
//
//   const Guard run(this);
//   std::optional<Answer> answer;
//   {
//       const InFlight<Sheet> reading(this, &Sheet::m_queryInFlight);
//       answer = co_await run(m_pos->query(id));
//   }
//   if (!answer)
//       co_return;
//
// It is not a Guard (core/async/guard.h): it answers "is a read out?", a busy mark held through the
// wait so that the next tick sends no second one, not "may this run still write?".
//
// The mark is a flag (one read at a time) or a count (reads that overlap, out while it is above 0).
template<typename Owner> class InFlight
{
public:
    InFlight(Owner *owner, bool Owner::*flag)
        : m_owner(owner)
        , m_flag(flag)
    {
        owner->*flag = true;
    }
    InFlight(Owner *owner, int Owner::*count)
        : m_owner(owner)
        , m_count(count)
    {
        ++(owner->*count);
    }
    ~InFlight()
    {
        if (!m_owner)
            return;
        if (m_flag)
            m_owner->*m_flag = false;
        else
            --(m_owner->*m_count);
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    QPointer<Owner> m_owner;
    bool Owner::*m_flag = nullptr;
    int Owner::*m_count = nullptr;
};
