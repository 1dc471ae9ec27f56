#pragma once

#include "data/models/dish_point_record.h"

#include <QList>
#include <QMetaType>

// One page of member points records, with the list's total count on the back-end.
struct PointRecordPage
{
    Q_GADGET
    Q_PROPERTY(qint64 total MEMBER total)

public:
    QList<DishPointRecord> items;
    qint64 total = 0;

    friend bool operator==(const PointRecordPage &, const PointRecordPage &) = default;
};

Q_DECLARE_METATYPE(PointRecordPage)
