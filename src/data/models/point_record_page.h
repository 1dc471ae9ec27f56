#pragma once

#include "data/models/dish_point_record.h"
#include "data/models/page.h"

#include <QMetaType>

// One page of member points records.
using PointRecordPage = Page<DishPointRecord>;

Q_DECLARE_METATYPE(PointRecordPage)
