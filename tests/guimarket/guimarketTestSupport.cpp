#include "guimarketTestSupport.h"

#include "velorinGroupBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

DialogAnswerer::DialogAnswerer(const QStringList &fileAnswers, QMessageBox::StandardButton messageAnswer)
    : timer(new QTimer(this)), answers(fileAnswers), messageAnswer(messageAnswer)
{
    connect(timer, &QTimer::timeout, this, &DialogAnswerer::poll);
    timer->start(10);
}

DialogAnswerer::~DialogAnswerer() = default;

QStringList DialogAnswerer::messages() const
{
    QStringList texts;
    for (const MessageBox &box : messageBoxes)
        texts << box.text;
    return texts;
}

void DialogAnswerer::poll()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            if (seen.contains(box))
                continue;
            seen << box;
            messageBoxes << MessageBox{box->windowTitle(), box->text(), box->icon(), box->textFormat(),
                                       box->parentWidget(), box->informativeText()};
            if (QAbstractButton *button = box->button(messageAnswer))
                button->click();
            else
                box->reject();
            return;
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(window)) {
            if (selected.contains(dialog)) {
                // Selected on the previous tick: accept now.
                selected.removeAll(dialog);
                static_cast<QDialog *>(dialog)->accept();
                return;
            }
            if (seen.contains(dialog))
                continue;
            seen << dialog;
            fileDialogs << FileDialog{dialog->windowTitle(),
                                      dialog->nameFilters(),
                                      dialog->defaultSuffix(),
                                      dialog->directory().absolutePath(),
                                      dialog->styleSheet(),
                                      dialog->acceptMode(),
                                      dialog->fileMode(),
                                      !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                                      dialog->windowModality(),
                                      dialog->parentWidget()};
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer.isEmpty()) {
                dialog->reject();
                return;
            }
            if (QWidget *focus = dialog->focusWidget())
                focus->clearFocus();
            dialog->selectFile(answer);
            selected << dialog;
            return;
        }
    }
}

velorinGroupBox *formBox(QWidget *form, const QString &title)
{
    for (velorinGroupBox *box : form->findChildren<velorinGroupBox *>())
        if (box->title() == title)
            return box;
    return nullptr;
}

QWidget *formField(QWidget *form, const QString &boxTitle, const QString &label)
{
    velorinGroupBox *box = formBox(form, boxTitle);
    return box ? box->fieldFromTag(label) : nullptr;
}
