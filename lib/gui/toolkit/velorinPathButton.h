#pragma once

#include "velorinPushButton.h"

// A push button that shows a file's path as velorinShownPath does, within
// the width it is given: quoted, escaped, cut in the middle of its folders
// with the file name kept. Its tool tip shows the whole path. Its size hint
// is that of its label, so a long path does not widen the form.
class velorinPathButton : public velorinPushButton
{
    Q_OBJECT

public:
    explicit velorinPathButton(const QString &label, QWidget *parent = nullptr);
    ~velorinPathButton() override;

    // Shows path (nothing for an empty one).
    void setPath(const QString &path);
    QString path() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPath();

    QString m_label;
    QString m_path;
};
