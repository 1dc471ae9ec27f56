#pragma once

// Who is signed in on the dev back-end, for the route files that need the account's shop.

#include "dev_server.h"

// The account of the request's token with its current shop and sub-shop ("current_shop_id",
// "current_sub_shop_id", 0 when none); an empty object when the token is missing or unknown.
QJsonObject devAccountOf(DevServer &server, const DevRequest &request);
