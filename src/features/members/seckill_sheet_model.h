#pragma once

#include "state/seckill_manage_notifier.h"
#include "ui/date_picker_model.h"
#include "ui/keyed_list_model.h"
#include "ui/sheet_type.h"
#include "ui/tone.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class Clock;
class SnackBarService;

// The dishes of the flash-sale editor as chips.
class SeckillDishListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of SeckillSheetModel")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PriceRole,
        PickedRole,
    };
    explicit SeckillDishListModel(QObject *parent = nullptr);

    void sync(const QList<Dish> &dishes, std::optional<qint64> pickedId);
    qsizetype size() const { return m_rows.size(); }
    const Dish &at(qsizetype row) const { return m_rows.at(row).dish; }

private:
    struct Row
    {
        Dish dish;
        bool picked = false;
    };
    KeyedRows<Row> m_rows;
};

// The flash-sale sheet "秒杀活动" over SeckillManageNotifier: the list of events as rows, and the
// editor's three number fields, time buttons, date range and labels. Prices typed must be finite
// numbers and stock and limit whole ones of at least 0, or "保存" stays disabled; an empty field
// reads as 0 (and is refused by the checks where it must be above 0). Messages go to a queued
// snack bar.
class SeckillSheetModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showSeckillSheet")
    CANTEEN_SHEET("SeckillSheet")
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // "共 3 个" or "暂无活动".
    Q_PROPERTY(QString listTrailing READ listTrailing NOTIFY changed)
    Q_PROPERTY(QString editorTitle READ editorTitle NOTIFY changed)
    // The picked dish's name, or "未选菜品".
    Q_PROPERTY(QString editorTrailing READ editorTrailing NOTIFY changed)
    Q_PROPERTY(bool loadingDishes READ loadingDishes NOTIFY changed)
    Q_PROPERTY(bool dishesEmpty READ dishesEmpty NOTIFY changed)
    Q_PROPERTY(SeckillDishListModel *dishes READ dishes CONSTANT)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY fieldsChanged)
    Q_PROPERTY(QString stockText READ stockText WRITE setStockText NOTIFY fieldsChanged)
    Q_PROPERTY(QString limitText READ limitText WRITE setLimitText NOTIFY fieldsChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(QString startButtonText READ startButtonText NOTIFY changed)
    Q_PROPERTY(QString endButtonText READ endButtonText NOTIFY changed)
    // The date picker's range: a day ago to 365 days on, from now.
    Q_PROPERTY(QDate minimumDate READ minimumDate NOTIFY changed)
    Q_PROPERTY(QDate maximumDate READ maximumDate NOTIFY changed)
    // The date picker of the start and end buttons (showDatePicker sets it up).
    Q_PROPERTY(DatePickerModel *datePicker READ datePicker CONSTANT)

public:
    enum Role {
        DishNameRole = Qt::UserRole + 1,
        SubtitleRole,
        PeriodRole,
        StatusLabelRole,
        // Primary while active, Muted once finished or disabled, else Error.
        StatusToneRole,
        ToggleTextRole,
    };

    SeckillSheetModel(SeckillManageNotifier *holder, Clock *clock = nullptr, SnackBarService *snackBar = nullptr,
                      QObject *parent = nullptr);
    ~SeckillSheetModel() override;

    static QString statusLabel(const QString &status);
    static Tone::Value statusTone(const QString &status);
    // The shortest decimal form, a whole price keeping one zero: 12.0, 9.9.
    static QString priceFieldText(double price);

    bool editing() const;
    bool loading() const;
    bool empty() const { return !loading() && m_rows.isEmpty(); }
    QString listTrailing() const;
    QString editorTitle() const;
    QString editorTrailing() const;
    bool loadingDishes() const;
    bool dishesEmpty() const { return !loadingDishes() && m_dishes->rowCount() == 0; }
    SeckillDishListModel *dishes() const { return m_dishes; }
    QString priceText() const { return m_price; }
    void setPriceText(const QString &text);
    QString stockText() const { return m_stock; }
    void setStockText(const QString &text);
    QString limitText() const { return m_limit; }
    void setLimitText(const QString &text);
    // The three fields hold numbers of their kind (empty counts as 0).
    bool fieldsValid() const;
    bool saveEnabled() const;
    QString startButtonText() const;
    QString endButtonText() const;
    QDate minimumDate() const;
    QDate maximumDate() const;

    DatePickerModel *datePicker() const { return m_datePicker; }

    // Where the time pickers start: the state's time, or now.
    Q_INVOKABLE QDateTime initialTime(bool start) const;
    // The date picker for the start or the end: the days from minimumDate to maximumDate, the
    // initial time's day picked (the nearer end when it lies outside them), today marked.
    Q_INVOKABLE void showDatePicker(bool start);
    // The day the date picker answered with; invalid for no answer.
    Q_INVOKABLE QDate pickedDay(const QVariant &answer) const;
    // The chosen date with the chosen hour and minute, 0 seconds, local time.
    Q_INVOKABLE void applyTime(bool start, QDate date, int hour, int minute);

    Q_INVOKABLE void opened();
    Q_INVOKABLE void newEvent();
    Q_INVOKABLE void edit(int row);
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void pickDish(int row);
    Q_INVOKABLE void cancelEditor();
    Q_INVOKABLE void save();

    QCoro::Task<> runEdit(SeckillEvent event);
    QCoro::Task<> runSave();

signals:
    void changed();
    void fieldsChanged();

private:
    void _sync();
    QDateTime _now() const;
    void _clearFields();

    QPointer<SeckillManageNotifier> m_holder;
    Clock *m_clock;
    QPointer<SnackBarService> m_snackBar;
    SeckillDishListModel *m_dishes;
    DatePickerModel *m_datePicker;
    QString m_price;
    QString m_stock;
    QString m_limit;
    KeyedRows<SeckillEvent> m_rows;
};

// Opens the sheet; completes when it closes.
QCoro::Task<> showSeckillSheet(SeckillManageNotifier *holder);
