#pragma once

class QString;
class velorinHJBTab;
class velorinPortfolioTab;
class velorinSpotTab;

// The time steps of the HJB run, found before a run the way the run finds
// them: from the values its composition writes, on the (emission, spot) grid
// of its grid builder nodes, by its time-step calculation process.
namespace velorinComposerTabHJBTimeSteps {

// The process the HJB composition's time-step node runs.
extern const char *const calculation;

// The span of the run's reference period in hours.
double hours(const velorinSpotTab &spotTab);

// The number of time steps the run takes over the reference period; infinity
// when it would take more than velorinHJBTimeSteps::mostSteps, NaN when the tabs give no such
// number or the process is not available. Nothing the process writes
// reaches the log: the time error the steps leave is what a run measures
// after its time loop.
double count(const velorinSpotTab &spotTab, const velorinPortfolioTab &portfolioTab, const velorinHJBTab &hjbTab);

} // namespace velorinComposerTabHJBTimeSteps
