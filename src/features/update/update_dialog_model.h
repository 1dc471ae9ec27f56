#pragma once

#include "core/async/guard.h"
#include "core/update/update_info.h"
#include "ui/sheet_type.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class UpdateService;

// How the update dialog was closed (a dialog closed any other way counts as dismissed).
enum class UpdateDialogResult {
    Dismissed,
    Ignored
};

// What the update dialog shows and does: its stages (idle, downloading, verifying, launching,
// error), the texts of each, its buttons and whether the back action may close it. The QML dialog
// (UpdateDialog.qml) only draws this and forwards taps.
//
// A forced offer cannot be put off, except with "暂时跳过" after three failures. Each start of a
// download is a new run: whatever an earlier run reports late (its cancellation, progress or
// failure) changes nothing.
class UpdateDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the update prompt")
    CANTEEN_SHEET("UpdateDialog")
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString changelog READ changelog CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString forceNotice READ forceNotice CONSTANT)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)

public:
    enum class Stage {
        Idle,
        Downloading,
        Verifying,
        Launching,
        Error
    };
    Q_ENUM(Stage)
    enum class Action {
        Later,
        Ignore,
        Start,
        CancelDownload,
        Skip,
        Retry
    };
    Q_ENUM(Action)

    struct Button
    {
        QString text;
        Action action;
        bool filled = false; // the main action

        bool operator==(const Button &) const = default;
    };

    UpdateDialogModel(UpdateService *service, UpdateInfo info, QString currentLabel, QObject *parent = nullptr);
    ~UpdateDialogModel() override;

    const UpdateInfo &info() const { return m_info; }
    Stage stage() const { return m_stage; }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }
    const std::optional<QString> &error() const { return m_error; }
    int failCount() const { return m_failCount; }
    const std::optional<QString> &apkPath() const { return m_apkPath; }

    // "发现新版本 1.4.0"
    QString title() const;
    // "当前版本 1.3.0(25)  ·  安装包 12.5MB", "" without a current label.
    QString versionLine() const;
    QString changelog() const { return m_info.changelog; }
    // received / total within 0..1; 0 while the total is unknown.
    double progress() const;
    // Downloading: "正在下载 3.0MB / 12.5MB  24%" (no " / …" while the total is unknown).
    QString progressText() const;
    // Verifying and launching: what is going on.
    QString statusText() const;
    // Error: the failure, or "更新失败".
    QString errorText() const;
    // Forced offers, in every stage.
    QString forceNotice() const;

    QList<Button> buttonList() const;
    // For QML: [{text, action, filled}].
    QVariantList buttons() const;
    // Whether the back action may close the dialog now (as dismissed).
    bool canClose() const;

    // A tap on one of the buttons shown now; anything else is ignored.
    void trigger(Action action);
    Q_INVOKABLE void triggerAction(int action) { trigger(Action(action)); }

    // The dialog went away: later reports write nothing, and a running download stops.
    void close();
    bool isShown() const { return m_shown; }

signals:
    void changed();
    // The dialog should close with this result (an UpdateDialogResult as int).
    void closeRequested(int result);

private:
    void _launch(QCoro::Task<> task);
    // A new run of the download or the install: it holds while the model lives and is shown and
    // no later run, cancel or close came; a run that no longer holds writes nothing.
    Guard _newRun();
    QCoro::Task<> _start(Guard run);
    QCoro::Task<> _install(Guard run);
    void _cancelDownload();
    void _fail(const QString &message);

    QPointer<UpdateService> m_service;
    UpdateInfo m_info;
    QString m_currentLabel;
    Stage m_stage = Stage::Idle;
    qint64 m_received = 0;
    qint64 m_total = 0;
    std::optional<QString> m_error;
    int m_failCount = 0;
    std::optional<QString> m_apkPath;
    bool m_shown = true;
    RequestSerial m_runs;
};
