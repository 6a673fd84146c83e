#pragma once

#include <QFileDialog>
#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QDateTime;
class QTimer;
class velorinGroupBox;
class velorinPortfolioTab;
class velorinSpotTab;

// Answers the dialogs opened while it lives, as a user would: message boxes
// are recorded and answered with messageAnswer; file dialogs are recorded and
// answered with the next of the given answers (a file name to select and
// accept, or an empty text to cancel; no answer left cancels too).
class DialogAnswerer : public QObject
{
    Q_OBJECT

public:
    struct FileDialog
    {
        QString caption;
        QStringList nameFilters;
        QString defaultSuffix;
        QString directory;
        QString styleSheet;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        bool confirmOverwrite;
        Qt::WindowModality modality;
        QWidget *parent;
    };
    struct MessageBox
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        Qt::TextFormat format;
        QWidget *parent;
        QString informativeText;
        // When the box was first painted, in milliseconds of the monotonic
        // clock; -1 unless boxes are answered once painted.
        qint64 paintedAt = -1;
    };

    explicit DialogAnswerer(const QStringList &fileAnswers = QStringList(),
                            QMessageBox::StandardButton messageAnswer = QMessageBox::Ok);
    ~DialogAnswerer() override;

    QList<MessageBox> messageBoxes;
    QList<FileDialog> fileDialogs;

    QStringList messages() const;
    // Message boxes are answered only once painted, as a user first sees
    // them, and tell when that was.
    void answerMessagesOncePainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();

    QTimer *timer;
    QStringList answers;
    QMessageBox::StandardButton messageAnswer;
    QList<QPointer<QWidget>> seen;
    QList<QPointer<QFileDialog>> selected;
    bool oncePainted = false;
    // When each message box was first painted.
    QHash<QObject *, qint64> paintedAt;
};

// The field of the row of that label in the form box of that title, or null.
QWidget *formField(QWidget *form, const QString &boxTitle, const QString &label);
// The form box of that title, or null.
velorinGroupBox *formBox(QWidget *form, const QString &title);

// Numbers in every numeric field of the portfolio, its plants included, with
// an elasticity of 1e-5, so that the runs' checks of these fields pass.
void fillPortfolioNumbers(velorinPortfolioTab *portfolio);
// No wealth, an elasticity of 1e-4 (exp(0.5 e) stays finite on the HJB
// grids), no emission yet and a tax of 5 on every tonne.
void setTaxOnEveryTonne(velorinPortfolioTab *portfolio);
// The parameters of the market tab's model, day and night, filled with numbers.
void fillSpotParameters(velorinSpotTab *spot);
// The market tab's reference period from start to end, counted in hours.
void setHourlyPeriod(velorinSpotTab *spot, const QDateTime &start, const QDateTime &end);
// The first count plants of the portfolio (at most three) named and filled:
// coal (100 MW at 30 per MWh, 0.9 t/MWh), gas (50 MW at 50, 0.4 t/MWh) and
// oil, too dear to ever produce (10 MW at 1000, 0.7 t/MWh).
void fillPlants(velorinPortfolioTab *portfolio, unsigned int count);
