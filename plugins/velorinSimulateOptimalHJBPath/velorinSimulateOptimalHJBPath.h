#pragma once

#include "velorinSimulateControlPath.h"
#include "velorinValueFunctionFile.h"

class velorinSimulateOptimalHJBPath;

class velorinSimulateOptimalHJBPathPrivate : public velorinSimulateControlPathPrivate
{
public:
    explicit velorinSimulateOptimalHJBPathPrivate(velorinSimulateOptimalHJBPath *q = nullptr);
    velorinSimulateOptimalHJBPathPrivate(const velorinSimulateOptimalHJBPathPrivate &other);
    ~velorinSimulateOptimalHJBPathPrivate() override;

    QString valueFunctionHJBFile;
    // Header (axes) of the file, read by the check.
    velorinValueFunctionFile file;
    // The slice of the current step, nx x ny values, emission fastest.
    jnxContainerVector<double> slice;
    // False once a slice could not be read during a run.
    bool sliceRead = true;
};

// Control path under the optimal control of a stored HJB value function: at
// each step the value function of that time is read from the value-function
// file (slices in reverse time order) and interpolated at the current
// cumulated emission and spot price.
class velorinSimulateOptimalHJBPath : public velorinSimulateControlPath
{
    Q_OBJECT
    JNX_CLONEABLE(velorinSimulateOptimalHJBPath)

public:
    velorinSimulateOptimalHJBPath();
    velorinSimulateOptimalHJBPath(const velorinSimulateOptimalHJBPath &other);
    ~velorinSimulateOptimalHJBPath() override;

    velorinSimulateOptimalHJBPath &operator=(const velorinSimulateOptimalHJBPath &other);

    QString identifier() const override;

    static bool registered();

    void setValueFunctionHJBFile(const QString &fileName) override;

    // Reads and validates the file's header: true when its size matches the
    // header, both axes hold at least two increasing coordinates and the
    // file holds one slice per spot value.
    bool checkHJBFile();
    // The optimal control at time index t from the slice of that time, at
    // the cumulated emission of index t and the spot value s_t. Empty when
    // the slice cannot be read.
    std::vector<double> computeControl(Control &control, const int &t);

public slots:
    // 1 when the file check fails (the results of an earlier run stay).
    int update() override;

protected:
    bool controlAt(Control &control, int t, std::vector<double> &u) override;

private:
    JNX_DECLARE_PRIVATE(velorinSimulateOptimalHJBPath)
};

jnxAbstractProcess *createVelorinSimulateOptimalHJBPath();
