#pragma once

#include "data/models/settlement_summary.h"
#include "features/reports/summary_rows_model.h"
#include "ui/lost_answer.h"
#include "ui/sheet_type.h"
#include "ui/tone.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;

// The shift sheet: opens a shift with the float put into the drawer, or, while one is open, shows
// its figures and cash drawer, takes the counted cash with the difference to the expected cash as it
// is typed, asks when the drawer does not balance, hands the shift over and shows the closing
// figures. The shift lives in the workbench state (PosState::shiftInfo); this model keeps the
// typed texts and the closing answer. An opening or closing that got no business answer, or that
// the back-end refused (the shift was handed over elsewhere, another is open), is followed by a read
// of the current shift, and the sheet shows the form that matches it: the closing figures where the
// read shows the shift handed over.
class ShiftSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showShiftSheet")
    CANTEEN_SHEET("ShiftSheet")
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString trailing READ trailing NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString shiftLine READ shiftLine NOTIFY changed)
    Q_PROPERTY(SummaryRowsModel *summary READ summary CONSTANT)
    Q_PROPERTY(QString summaryPlaceholder READ summaryPlaceholder NOTIFY changed)
    Q_PROPERTY(QString cashCaption READ cashCaption NOTIFY changed)
    Q_PROPERTY(QString cashText READ cashText WRITE setCashText NOTIFY changed)
    Q_PROPERTY(QString cashError READ cashError NOTIFY changed)
    // The handover form's "应交现金 ¥520.00", the figure the count is checked against, shown beside
    // the counted cash and the difference; "" without the expected cash.
    Q_PROPERTY(QString expectedLine READ expectedLine NOTIFY changed)
    Q_PROPERTY(QString differenceLine READ differenceLine NOTIFY changed)
    Q_PROPERTY(Tone::Value differenceTone READ differenceTone NOTIFY changed)
    Q_PROPERTY(QString notesCaption READ notesCaption NOTIFY changed)
    Q_PROPERTY(QString notesHint READ notesHint NOTIFY changed)
    Q_PROPERTY(QString notesText READ notesText WRITE setNotesText NOTIFY changed)
    Q_PROPERTY(QString footNote READ footNote NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    // What the sheet shows: the first read without anything to show yet, the opening form, the
    // handover form of the open shift, or the closing figures.
    enum class View {
        Loading,
        Open,
        Close,
        Done,
    };
    Q_ENUM(View)

    explicit ShiftSheetModel(PosNotifier *pos, QObject *parent = nullptr);

    // Counted minus expected cash, taken as the decimals typed and sent (100.005 - 100 is 0.005).
    static double difference(double amount, double expected);
    // Below half a fen either way.
    static bool balanced(double difference);
    // The live line under the counted cash: "多钱 ¥1.20", "少钱 ¥2.00" or "现金持平 ¥0.00".
    static QString differenceText(double difference);
    static Tone::Value differenceToneOf(double difference);
    // The question asked before an unbalanced drawer is handed over.
    static QString confirmDifferenceText(double difference);

    View view() const;
    QString title() const;
    QString trailing() const;
    QString confirmText() const;
    QString cancelText() const;
    bool canConfirm() const;
    QString shiftLine() const;
    // The open shift's figures in the handover form, the closing figures in the done view.
    SummaryRowsModel *summary() { return &m_summary; }
    // Said where the figures are missing: "对账数据加载中…" or "本班已结束".
    QString summaryPlaceholder() const;
    QString cashCaption() const;
    QString cashText() const { return m_cashText; }
    void setCashText(const QString &text);
    // Why the typed amount cannot be sent; "" while it can (or nothing is typed).
    QString cashError() const;
    QString expectedLine() const;
    QString differenceLine() const;
    Tone::Value differenceTone() const;
    QString notesCaption() const;
    QString notesHint() const;
    QString notesText() const { return m_notesText; }
    void setNotesText(const QString &text);
    QString footNote() const;
    // What the sheet read after an opening or closing that got no business answer (in the closing
    // view: that the read showed the shift handed over); "" otherwise.
    QString notice() const;

    // The typed cash as an amount that can be sent: a finite number of at least 0; none for empty,
    // unparsable, negative or non-finite text.
    std::optional<double> amount() const;
    // The closing answer once the shift was handed over here.
    const std::optional<CurrentShift> &closed() const { return m_closed; }

    // Reads the current shift (started, not awaited).
    Q_INVOKABLE void start();
    // The main button: opens the shift, hands it over, or, once done, asks for the sheet to close.
    Q_INVOKABLE void confirm();

    // What confirm() starts, to await in tests.
    QCoro::Task<> submit();

signals:
    void changed();
    // "完成" was pressed: the sheet closes.
    void closeRequested();

private:
    // The rows follow the view, then changed() is emitted.
    void _changed();
    QCoro::Task<> _open();
    QCoro::Task<> _close(ShiftRecord shift);
    // After an opening or closing that failed: the current shift read again. Without a business
    // answer the sheet also says what the read showed; closedId is the shift being handed over
    // (0 for an opening).
    QCoro::Task<> _recheck(bool unanswered, qint64 closedId);
    std::optional<QString> _notesOrNull() const;
    const CurrentShift *_info() const;
    bool _busy() const;
    // The open shift's expected cash; 0 when the figures or the value are missing.
    double _expected() const;

    QPointer<PosNotifier> m_pos;
    QString m_cashText;
    QString m_notesText;
    std::optional<CurrentShift> m_closed;
    LostAnswer m_lost{QStringLiteral("交班"), QString()};
    QString m_doneNote;
    // A submission runs (from the tap to the answer, the confirmation included).
    bool m_submitting = false;
    // What was last drawn of the workbench state.
    std::optional<CurrentShift> m_shownInfo;
    bool m_shownLoading = false;
    bool m_shownBusy = false;
    SummaryRowsModel m_summary;
};

// Opens the shift sheet over the workbench; completes when it is closed.
QCoro::Task<> showShiftSheet(PosNotifier *pos);
