#pragma once

#include <QJsonArray>

// A list answer of the back-end: the envelope's "data" array (entries unchanged; the repositories
// keep only the JSON objects) and the server's total count for paging.
struct ApiList
{
    QJsonArray data;
    int total = 0;
};
