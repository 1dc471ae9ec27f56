#pragma once

#include <QLatin1StringView>
#include <QObject>

// Declares, in a sheet or dialog model's class body (after Q_OBJECT and its QML_ macros), the QML
// type of the CanteenDesk module that shows it: CANTEEN_SHEET("KdsSheet"). It gives the class
// kSheetType, which DialogService::openSheet<Result>(model) opens, and keeps the name in the
// meta-object as the class info "CanteenSheet", where a test finds every declared sheet.
// The access that follows it is private, as after Q_OBJECT.
#define CANTEEN_SHEET(type)                                                                                            \
    Q_CLASSINFO("CanteenSheet", type)                                                                                  \
public:                                                                                                                \
    static constexpr QLatin1StringView kSheetType{type};                                                               \
                                                                                                                       \
private:
