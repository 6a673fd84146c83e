#pragma once

#include "velorinSimulateControlPath.h"
#include "velorinValueFunctionFile.h"

class Control;
class velorinSimulateOptimalHJBPath;

class velorinSimulateOptimalHJBPathPrivate : public velorinSimulateControlPathPrivate
{
public:
    explicit velorinSimulateOptimalHJBPathPrivate(velorinSimulateOptimalHJBPath *q = nullptr);
    velorinSimulateOptimalHJBPathPrivate(const velorinSimulateOptimalHJBPathPrivate &other);
    ~velorinSimulateOptimalHJBPathPrivate() override;

    QString valueFunctionHJBFile;
    // The file mapped by the check: its axes and slices.
    velorinValueFunctionFile file;
    // The cells found at the step before, tried first at the next.
    int emissionCell = 0;
    int spotCell = 0;
};

// Control path under the optimal control of a stored HJB value function: at
// each step the value function of that time (slices in reverse time order)
// is interpolated at the current cumulated emission and spot price from the
// four values of the cell that holds them, read from the mapped file.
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

    // Maps the file and validates its header: true when its size matches the
    // header, both axes hold at least two increasing coordinates and the
    // file holds one slice per spot value.
    bool checkHJBFile();
    // The optimal control at time index t from the slice of that time, at
    // the cumulated emission of index t and the spot value s_t; the file
    // must have passed checkHJBFile().
    std::vector<double> computeControl(Control &control, const int &t);
    // The same into a caller's buffer.
    void computeControl(Control &control, const int &t, std::vector<double> &u);

public slots:
    // 1 when the file check fails (the results of an earlier run stay).
    int update() override;

protected:
    bool controlAt(const ProducerRates &rates, int t, double s, double e, double *u) override;

private:
    // The value V at time index t, cumulated emission e and spot s, and its
    // emission derivative dVde, from the four values of the cell.
    void interpolate(int t, double e, double s, double &V, double &dVde);

    JNX_DECLARE_PRIVATE(velorinSimulateOptimalHJBPath)
};

jnxAbstractProcess *createVelorinSimulateOptimalHJBPath();
