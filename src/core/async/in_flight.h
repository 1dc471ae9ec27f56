#pragma once

#include <QObject>
#include <QPointer>

// Holds an owner's "one read is out" flag true for as long as it lives, and puts it back to false
// when it goes, however the read ended (answer or exception), unless the owner went first. Kept in
// a block around the wait of a single-flight loop:
//
//   {
//       const InFlight<Sheet> reading(this, &Sheet::m_queryInFlight);
//       answer = co_await m_pos->query(id);
//   }
//   if (!self)
//       co_return;
template<typename Owner> class InFlight
{
public:
    InFlight(Owner *owner, bool Owner::*flag)
        : m_owner(owner)
        , m_flag(flag)
    {
        owner->*flag = true;
    }
    ~InFlight()
    {
        if (m_owner)
            m_owner->*m_flag = false;
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    QPointer<Owner> m_owner;
    bool Owner::*m_flag;
};
