#pragma once

#include <QList>
#include <QtGlobal>

// One page of a list read from the back-end: the records of the page, in the order sent, and the
// list's total count on the back-end (not the number of records on this page).
template<typename T> struct Page
{
    QList<T> items;
    qint64 total = 0;

    friend bool operator==(const Page &, const Page &) = default;
};
