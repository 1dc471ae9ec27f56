/*
 * Reads the attach answer field by field into a fresh record; eligible and the discount are read
 * independently, and neither is checked against the other.
 */
#include "data/models/member_attach_result.h"

#include "data/models/json_read.h"

MemberAttachResult MemberAttachResult::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    MemberAttachResult result;
    result.eligible = toFlag(json.value(u"eligible"));
    result.reason = toText(json.value(u"reason"));
    result.memberName = toText(json.value(u"member_name"));
    result.levelName = toText(json.value(u"level_name"));
    result.memberDiscountFee = toMoney(json.value(u"member_discount_fee"));
    return result;
}
