#pragma once

#include <jnxAbstractDataReader.h>

#include <functional>

class velorinStructuredGrid;
class velorinStructuredGridReaderPrivate;

// Reads a grid description file into the grid it is given (not owned).
// A record is four white-space separated tokens: name, minimum, maximum and
// number of points; the rest of its line is ignored. Record n describes
// dimension n - 1, evenly spaced from the minimum to the maximum. Every record
// is validated before the grid changes: a failed read leaves the grid as it was.
// A file may describe at most maximumNumberOfPoints points in all. Only a
// regular file is read, each line within jnxLineReader's bound, and the read
// ends, the grid as it was, once the stop request given holds.
class velorinStructuredGridReader : public jnxAbstractDataReader
{
    Q_OBJECT

public:
    static const long long maximumNumberOfPoints = 100000000LL;

    velorinStructuredGridReader();
    ~velorinStructuredGridReader() override;

    QString description() const override;
    QStringList handled() const override;

    void setStructuredGrid(velorinStructuredGrid *grid);
    velorinStructuredGrid *structuredGrid() const;
    // Asked now and then while reading; none by default.
    void setStopRequest(std::function<bool()> stopRequested);

public slots:
    bool read(const QString &fileName) override;

private:
    Q_DISABLE_COPY(velorinStructuredGridReader)
    JNX_DECLARE_PRIVATE(velorinStructuredGridReader)
};

jnxAbstractDataReader *createVelorinStructuredGridReader();
