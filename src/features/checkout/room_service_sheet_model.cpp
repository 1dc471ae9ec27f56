#include "features/checkout/room_service_sheet_model.h"

#include "core/async/launch.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"

RoomServiceSheetModel::RoomServiceSheetModel(PosNotifier *pos, QObject *parent)
    : RoomListModel(pos, parent)
{
}

void RoomServiceSheetModel::setRemarkText(const QString &text)
{
    if (text == m_remarkText)
        return;
    m_remarkText = text;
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
    if (!workbench || !selected() || m_submitting)
        co_return;
    QPointer<RoomServiceSheetModel> self(this);
    const RoomOption room = *selected();
    // As typed: the workbench sends it trimmed, and blanks only as no remark.
    const QString remark = m_remarkText;
    m_submitting = true;
    emit changed();
    bool started = false;
    try {
        started = co_await workbench->startRoomService(remark, room);
    } catch (...) {
        if (self) {
            m_submitting = false;
            emit changed();
        }
        throw;
    }
    if (!self)
        co_return;
    m_submitting = false;
    emit changed();
    if (started)
        emit done();
}

QCoro::Task<std::optional<bool>> showRoomServiceSheet(PosNotifier *pos)
{
    auto *model = new RoomServiceSheetModel(pos);
    model->refresh();
    const QString type = QStringLiteral("RoomServiceSheet");
    co_return co_await DialogService::instance()->openSheet<bool>(type, model);
}
