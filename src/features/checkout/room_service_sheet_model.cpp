/*
 * Runs the room-service sheet on top of the inherited room list. Confirming launches send(), which
 * hands the remark and the chosen room to the workbench's tables, and the opener refreshes the
 * list before the sheet is shown.
 */
#include "features/checkout/room_service_sheet_model.h"

#include "core/async/launch.h"
#include "state/pos_notifier.h"
#include "state/pos_tables.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

RoomServiceSheetModel::RoomServiceSheetModel(PosNotifier *pos, QObject *parent)
    : RoomListModel(pos, parent)
{
}

void RoomServiceSheetModel::setRemarkText(const QString &text)
{
    if (SheetWrite::setText(m_remarkText, text))
        emit changed();
}

void RoomServiceSheetModel::confirm()
{
    if (canConfirm())
        launchTask(send(), QStringLiteral("room service"));
}

QCoro::Task<> RoomServiceSheetModel::send()
{
    PosNotifier *workbench = pos();
    // Checked again here because send() is public and can be awaited without going through
    // confirm().
    if (!workbench || !selected() || m_submitting)
        co_return;
    // Copies held by this coroutine, so a selection or remark changed during the write does not
    // reach them.
    const RoomOption room = *selected();
    // As typed: the workbench sends it trimmed, and blanks only as no remark.
    const QString remark = m_remarkText;
    QCoro::Task<bool> write = workbench->tables().startRoomService(remark, room);
    co_await SheetWrite::run(this, &RoomServiceSheetModel::m_submitting, std::move(write));
}

QCoro::Task<std::optional<bool>> showRoomServiceSheet(PosNotifier *pos)
{
    auto *model = new RoomServiceSheetModel(pos);
    model->refresh();
    co_return co_await DialogService::instance()->openSheet<bool>(model);
}
