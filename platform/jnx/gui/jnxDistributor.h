#pragma once

#include <QWidget>

// The panel of the distributed perspective. Evaluation is local: the panel
// says so, and nothing here opens a connection.
class jnxDistributor : public QWidget
{
    Q_OBJECT

public:
    explicit jnxDistributor(QWidget *parent = nullptr);
    ~jnxDistributor() override;
};
