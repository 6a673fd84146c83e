// Read-back of an opened project: the values of the top-level data nodes of
// the loaded composition go, by node title, into the analysis tabs.
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinComposer.h"
#include "velorinFileWriterNode.h"
#include "velorinHJBTab.h"
#include "velorinPDFTab.h"
#include "velorinPortfolioTab.h"
#include "velorinRunFiles.h"
#include "velorinSpotTab.h"

#include <jnxComposerNodeComposite.h>
#include <jnxComposerNodeControl.h>
#include <jnxComposerNodeFile.h>
#include <jnxComposerNodeLeafProcess.h>
#include <jnxComposerNodeInteger.h>
#include <jnxComposerNodeReal.h>
#include <jnxComposerNodeString.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerSceneNodeLeaf.h>
#include <jnxLogger.h>
#include <jnxQuote.h>
#include <jnxRepeatedMessages.h>
#include <velorinWallClock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The read-back's refusals, counted per kind as the reader's are: an update
// of a tab writes the first few of each kind and ends with the count of the
// others. The window thread alone reads back; the messages live as long as
// the program.
jnxRepeatedMessages &refusals()
{
    // Built on first use and kept through a pointer that is not deleted, so no destructor runs at
    // program exit and a late call still finds the object.
    static auto *messages = new jnxRepeatedMessages(17);
    return *messages;
}

// One row of a read-back table: the title it matches (whole, as a part or
// as the start), the framework kind its node must have, and the setter.
// Integers outside [minimum, maximum] and reals that are not finite are
// refused: the tab keeps its value and the log says why.
struct readBackKey
{
    // The first four kinds make apply() test the class of the wrapped node. Any skips that test
    // and reads no value, which suits keys that only need to know the node is there.
    enum Kind { Integer, Real, String, File, Any };
    enum Match { Whole, Part, Start };

    // Compared case-sensitively by matches(). Whole is the ordinary case; Part and Start serve
    // titles that carry a number or a name after a fixed text.
    QString title;
    Kind kind;
    Match match;
    // Both ends are allowed values. Only the Integer kind reads the range, so keys of other kinds
    // fill in 0 and 0.
    qint64 minimum;
    qint64 maximum;
    // Only the callback belonging to the kind is called: integer for Integer, real for Real, text
    // for both String and File, any for Any. That one must be set, since calling an empty
    // std::function throws; the others may stay empty.
    std::function<void(qint64)> integer;
    std::function<void(double)> real;
    std::function<void(const QString &)> text;
    std::function<void()> any;

    bool matches(const QString &nodeTitle) const
    {
        // Whole has no case of its own and is handled by the default branch.
        switch (match) {
        case Part: return nodeTitle.contains(title);
        case Start: return nodeTitle.startsWith(title);
        default: return nodeTitle == title;
        }
    }
};

// Fills the aggregate in field order, with the four callbacks empty, then sets the one that the
// Integer kind calls. It works on 64-bit values; integer() below narrows them for setters that
// take an int.
readBackKey integerKey(const QString &title, qint64 minimum, qint64 maximum, std::function<void(qint64)> setter)
{
    readBackKey key{title, readBackKey::Integer, readBackKey::Whole, minimum, maximum, {}, {}, {}, {}};
    key.integer = std::move(setter);
    return key;
}

template <typename Tab>
readBackKey integer(const QString &title, int minimum, int maximum, Tab *tab, void (Tab::*setter)(const int &))
{
    // The cast to int loses nothing, because apply() has already checked the value against limits
    // that are ints themselves. A stored 3000000000 is refused there and does not wrap to a
    // negative number here.
    return integerKey(title, minimum, maximum, [tab, setter](qint64 value) { (tab->*setter)(int(value)); });
}

// A choice among count list positions (0 Yes and 1 No for the Yes/No groups).
template <typename Tab>
readBackKey choice(const QString &title, int count, Tab *tab, void (Tab::*setter)(const int &))
{
    // With a count of 3 the positions 0, 1 and 2 are accepted, while 3 and -1 are refused. The
    // count must follow the number of entries the tab's list offers.
    return integer(title, 0, count - 1, tab, setter);
}

// A count that the tab keeps as an int.
template <typename Tab>
readBackKey count(const QString &title, Tab *tab, void (Tab::*setter)(const int &))
{
    // The range is that of int itself, so the check only refuses what would not fit. Zero and
    // negative numbers pass on to the setter.
    return integer(title, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), tab, setter);
}

template <typename Tab>
readBackKey hour(const QString &title, Tab *tab, void (Tab::*setter)(const int &))
{
    // Hours run from 0 to 23; a stored 24 is refused and the tab keeps its hour.
    return integer(title, 0, 23, tab, setter);
}

// No range is given for reals. storedReal() does the checking, and the setter must be ready for a
// NaN, which stands for a field saved empty.
template <typename Tab>
readBackKey real(const QString &title, Tab *tab, void (Tab::*setter)(const double &))
{
    readBackKey key{title, readBackKey::Real, readBackKey::Whole, 0, 0, {}, {}, {}, {}};
    key.real = [tab, setter](double value) { (tab->*setter)(value); };
    return key;
}

// The caller names the kind because a text can sit in a string node or in a file node. Both kinds
// use the same callback, but a node of the other class is passed over by apply().
template <typename Tab>
readBackKey text(const QString &title, readBackKey::Kind kind, Tab *tab, void (Tab::*setter)(const QString &))
{
    readBackKey key{title, kind, readBackKey::Whole, 0, 0, {}, {}, {}, {}};
    key.text = [tab, setter](const QString &value) { (tab->*setter)(value); };
    return key;
}

// A date in the program's text form or an earlier one (see
// velorinWallClock::date()). A text that reads as no date is refused: the tab
// keeps its date and the log names the field and the part not read. A text
// longer than any date is refused unread: its words would be tried as names
// split at every blank in turn.
template <typename Tab>
readBackKey date(const QString &title, Tab *tab, void (Tab::*setter)(const QString &))
{
    constexpr int longestDate = 256;
    // Takes title, kind and match from text() and then replaces its callback, so the text is
    // checked before the setter sees it.
    readBackKey key = text(title, readBackKey::String, tab, setter);
    key.text = [title, tab, setter](const QString &value) {
        // This reason stands when the length test fails, as date() is then not called. For shorter
        // texts date() gets the string to report what it could not read.
        QString unread = QStringLiteral("it is longer than any date");
        // The length is tested first so that the short circuit keeps long texts away from date():
        // 256 characters are still tried, 257 are not. The setter receives the text as stored, not
        // the parsed date.
        if (value.size() <= longestDate && velorinWallClock::date(value, &unread).isValid())
            (tab->*setter)(value);
        else
            refusals().write(QStringLiteral("values that could not be read as a date"), [&] {
                return QStringLiteral("Value %1 of %2 could not be read as a date (%3): not restored")
                    .arg(jnxQuoted(value), title, jnxPrefix(unread, jnxQuotedLength));
            });
    };
    return key;
}

// title is that of the node, value its text.
void refuse(const QString &title, const QString &value)
{
    // Integers and reals share this kind of message, so they are counted together within one
    // update.
    refusals().write(QStringLiteral("values out of range"), [&] {
        return QStringLiteral("Value %1 of %2 is out of range: not restored")
            .arg(value, jnxPrefix(title, jnxQuotedLength));
    });
}

// The real the node stores into *value: NaN for a field saved empty; false,
// the value refused, for one that is no finite number.
bool storedReal(const jnxComposerSceneNode *node, const jnxComposerNodeReal *real, double *value)
{
    // Tested on the stored text, since the numeric value alone could not tell an empty field from
    // a number. A field of blanks counts as empty too.
    if (real->values().value(0).trimmed().isEmpty()) {
        *value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // Refuses infinities and a NaN that comes from a non-empty text. A NaN handed to the caller
    // therefore means an empty field and nothing else. On refusal *value is left as it was.
    if (!std::isfinite(real->value())) {
        refuse(node->title(), QString::number(real->value()));
        return false;
    }
    *value = real->value();
    return true;
}

// Hands the node's value to the key's setter when the node is a leaf of the
// key's kind and the value is acceptable.
void apply(const readBackKey &key, jnxComposerSceneNode *node)
{
    // Holds for the Any kind as well: a node that is no leaf triggers no setter, even when its
    // title matches.
    if (!dynamic_cast<jnxComposerSceneNodeLeaf *>(node))
        return;
    jnxComposerNode *wrapee = node->wrapee();
    switch (key.kind) {
    case readBackKey::Integer:
        // A node of another class under the same title is passed over without a message. Only a
        // value of the right class that cannot be used is reported as refused.
        if (auto *integer = dynamic_cast<jnxComposerNodeInteger *>(wrapee)) {
            bool ok = false;
            // ok tells whether the text was an integer at all. The value is compared and printed
            // only when it was; otherwise the message carries a fixed text in place of a number.
            const long long value = integer->value(&ok);
            if (ok && value >= key.minimum && value <= key.maximum)
                key.integer(value);
            else
                refuse(node->title(), ok ? QString::number(value) : QStringLiteral("(not an integer)"));
        }
        break;
    case readBackKey::Real:
        if (auto *real = dynamic_cast<jnxComposerNodeReal *>(wrapee)) {
            double value = 0.0;
            // An empty field reaches the setter as NaN, so it overwrites what the tab held. A
            // refused value does not reach the setter.
            if (storedReal(node, real, &value))
                key.real(value);
        }
        break;
    case readBackKey::String:
        if (auto *string = dynamic_cast<jnxComposerNodeString *>(wrapee))
            key.text(string->value());
        break;
    case readBackKey::File:
        if (auto *file = dynamic_cast<jnxComposerNodeFile *>(wrapee))
            key.text(file->value());
        break;
    case readBackKey::Any:
        // No value is read: the call itself is the message, as for the plant key that adds a box
        // for each matching leaf.
        key.any();
        break;
    }
}

// One scan of the nodes: for each, the first key that matches its title.
void scan(const QList<jnxComposerSceneNode *> &nodes, const QList<readBackKey> &keys)
{
    // The nodes form the outer loop, so setters run in the order of the nodes and not in that of
    // the keys. A setter that must run before others needs a scan of its own, as in
    // updateSpotTab(). When two nodes match the same key, the later one has the last word.
    for (jnxComposerSceneNode *node : nodes) {
        const QString title = node->title();
        for (const readBackKey &key : keys) {
            if (key.matches(title)) {
                apply(key, node);
                // A title goes to one key at most. Where a Part or Start key could match the same
                // title as another key, their order in the list decides.
                break;
            }
        }
    }
}

// The same setter under two titles.
QList<readBackKey> twice(const readBackKey &key, const QString &otherTitle)
{
    // The copy shares kind, range and setter and differs in its title alone. If a project holds
    // nodes under both titles, the setter runs for each and the later node's value stays.
    readBackKey other = key;
    other.title = otherTitle;
    return {key, other};
}

// The counterpart of apply() for setters that also take a plant index. index counts from zero, and
// the caller must have checked it against the number of plants in the tab.
void setPlantValue(velorinPortfolioTab *tab, unsigned int index, jnxComposerSceneNode *node,
                   void (velorinPortfolioTab::*setter)(const unsigned int &, const double &))
{
    auto *real = dynamic_cast<jnxComposerNodeReal *>(node->wrapee());
    double value = 0.0;
    // The null test comes first because storedReal() dereferences the node's real. A node of
    // another class is skipped silently, while a non-finite number is refused with a message.
    if (real && dynamic_cast<jnxComposerSceneNodeLeaf *>(node) && storedReal(node, real, &value))
        (tab->*setter)(index, value);
}

// A plant node is titled "powerPlantName <k> - <name>".
const QLatin1String plantTitle("powerPlantName ");

// What the node is, as a sentence's object, when a project never holds such
// a node; empty otherwise.
QString nodeKindNoProjectHolds(const jnxComposerNode *node)
{
    // The first class that fits names the kind. The returned words are placed after "is" in the
    // message of refusalOf(), hence the article in each.
    if (dynamic_cast<const jnxComposerNodeLeafProcess *>(node))
        return QStringLiteral("a process");
    if (dynamic_cast<const jnxComposerNodeControl *>(node))
        return QStringLiteral("a loop");
    if (dynamic_cast<const jnxComposerNodeComposite *>(node))
        return QStringLiteral("a composite");
    if (dynamic_cast<const velorinFileWriterNode *>(node))
        return QStringLiteral("a file writer");
    // An empty result means that the node may stand in a project; refusalOf() tests for exactly
    // that.
    return QString();
}

} // namespace

// Reads the top-level nodes in three passes: what the tab offers, then the model, then the
// remaining values. The passes must stay apart, because within one scan() the setters follow the
// order of the nodes in the file.
void velorinComposerTab::updateSpotTab()
{
    velorinSpotTab *tab = d->spotTab;
    const QList<jnxComposerSceneNode *> nodes = d->composer->scene()->root()->nodes();
    typedef velorinSpotTab T;

    // What the tab offers depends on these two: they come first.
    scan(nodes, {integerKey("spotType", 0, 1,
                            [tab](qint64 value) { tab->setSpotType(velorinSpotTab::SpotType(value)); }),
                 choice("calibrationState", 2, tab, &T::setCalibrationState)});
    // Setting the model resets bounds and the time step: it goes before the
    // values, whatever the order of the nodes.
    scan(nodes, twice(integer("spotModel", 1, 7, tab, &T::setSpotModel), "spotModelNight"));

    // These keys match whole titles, so their order in the list is of no importance. A title that
    // is absent from the project leaves the tab's field untouched.
    QList<readBackKey> keys = {
        text("calibrationEpexSpotFile", readBackKey::File, tab, &T::setEpexSpotFileName),
        choice("calibrationSpotScaleType", 2, tab, &T::setSpotScaleType),
        date("startDate", tab, &T::setStartDate),
        text("startHour", readBackKey::String, tab, &T::setStartHour),
        date("endDate", tab, &T::setEndDate),
        text("endHour", readBackKey::String, tab, &T::setEndHour),
        text("unitOfTime", readBackKey::String, tab, &T::setUnitOfTime),
        hour("startHourDay", tab, &T::setStartHourDay),
        hour("endHourDay", tab, &T::setEndHourDay),
        hour("startHourNight", tab, &T::setStartHourNight),
        hour("endHourNight", tab, &T::setEndHourNight),
        real("simulationTimeStep", tab, &T::setSimulationTimeStep),
    };
    // The tab has one set of fields for the plain and the day values, so both titles lead to the
    // same setter. The night values have setters of their own further down.
    keys += twice(real("initialSpotPrice", tab, &T::setInitialSpotPrice), "initialSpotPriceDay");
    keys += twice(real("spotScale", tab, &T::setSpotScale), "spotScaleDay");
    keys += twice(real("volatility", tab, &T::setVolatility), "volatilityDay");
    keys += twice(real("meanParameter", tab, &T::setMeanParameter), "meanParameterDay");
    keys += twice(real("meanReversion", tab, &T::setMeanReversion), "meanReversionDay");
    keys += twice(real("vgAdditionalDriftM", tab, &T::setVgAdditionalDriftM), "vgAdditionalDriftMDay");
    keys += twice(real("vgGammaShapeKappa", tab, &T::setVgGammaShapeKappa), "vgGammaShapeKappaDay");
    keys += twice(real("vgBrownianDriftCoefTheta", tab, &T::setVgBrownianDriftCoefTheta),
                  "vgBrownianDriftCoefThetaDay");
    // Whole matching keeps the sets apart: "volatilityNight" contains "volatility" but does not
    // equal it, so the plain key leaves it alone and the night key takes it.
    keys += {
        real("initialSpotPriceNight", tab, &T::setInitialSpotPriceNight),
        real("spotScaleNight", tab, &T::setSpotScaleNight),
        real("volatilityNight", tab, &T::setVolatilityNight),
        real("meanParameterNight", tab, &T::setMeanParameterNight),
        real("meanReversionNight", tab, &T::setMeanReversionNight),
        real("vgAdditionalDriftMNight", tab, &T::setVgAdditionalDriftMNight),
        real("vgGammaShapeKappaNight", tab, &T::setVgGammaShapeKappaNight),
        real("vgBrownianDriftCoefThetaNight", tab, &T::setVgBrownianDriftCoefThetaNight),
        real("calibrationInitialVolatility", tab, &T::setCalibrationInitialVolatility),
        real("calibrationMinVolatility", tab, &T::setCalibrationMinVolatility),
        real("calibrationMaxVolatility", tab, &T::setCalibrationMaxVolatility),
        real("calibrationInitialMeanParameter", tab, &T::setCalibrationInitialMeanParameter),
        real("calibrationMinMeanParameter", tab, &T::setCalibrationMinMeanParameter),
        real("calibrationMaxMeanParameter", tab, &T::setCalibrationMaxMeanParameter),
        real("calibrationInitialMeanReversion", tab, &T::setCalibrationInitialMeanReversion),
        real("calibrationMinMeanReversion", tab, &T::setCalibrationMinMeanReversion),
        real("calibrationMaxMeanReversion", tab, &T::setCalibrationMaxMeanReversion),
        real("calibrationInitialVgAdditionalDriftM", tab, &T::setCalibrationInitialVgAdditionalDriftM),
        real("calibrationMinVgAdditionalDriftM", tab, &T::setCalibrationMinVgAdditionalDriftM),
        real("calibrationMaxVgAdditionalDriftM", tab, &T::setCalibrationMaxVgAdditionalDriftM),
        real("calibrationInitialVgGammaShapeKappa", tab, &T::setCalibrationInitialVgGammaShapeKappa),
        real("calibrationMinVgGammaShapeKappa", tab, &T::setCalibrationMinVgGammaShapeKappa),
        real("calibrationMaxVgGammaShapeKappa", tab, &T::setCalibrationMaxVgGammaShapeKappa),
        real("calibrationInitialVgBrownianDriftCoefTheta", tab, &T::setCalibrationInitialVgBrownianDriftCoefTheta),
        real("calibrationMinVgBrownianDriftCoefTheta", tab, &T::setCalibrationMinVgBrownianDriftCoefTheta),
        real("calibrationMaxVgBrownianDriftCoefTheta", tab, &T::setCalibrationMaxVgBrownianDriftCoefTheta),
        choice("optimizerType", 2, tab, &T::setOptimizerType),
        real("optimizerTolerance", tab, &T::setOptimizerTolerance),
        count("optimizerMaxNumberOfIte", tab, &T::setOptimizerMaxNumberOfIte),
        real("optimizerStep", tab, &T::setOptimizerStep),
        count("optimizerPopulationSize", tab, &T::setOptimizerPopulationSize),
    };
    // One pass over the nodes serves the whole list. A new field needs only a key here, unless its
    // setter resets others; then it belongs in an earlier scan.
    scan(nodes, keys);
    // Ends the counting for this tab, so that each update reports its own refusals and the next
    // one starts afresh.
    refusals().finish();
}

// Returns the reason for refusing a composition, or an empty string when it is accepted. It looks
// only at the titles and classes of the top-level nodes and changes neither the nodes nor the
// tabs. The two tests on the kind of file run for ProjectsOnly; the limit on plants holds for
// every check.
QString velorinComposerTab::refusalOf(const jnxComposerSceneNodeComposite *root, ProjectCheck check)
{
    const QList<jnxComposerSceneNode *> nodes = root->nodes();
    if (check == ProjectsOnly) {
        // Appended to both refusals of this branch: a file that is no project may still be a
        // composition that the Composer page can open.
        const QString open = QStringLiteral(" Open it from the Composer page as a composition.");
        // Gathers the missing titles first, so that one message names them together. The presence
        // of a title is enough here; whether its value can be read is decided later by the
        // setters' keys.
        QStringList missing;
        for (const QString &title : {QStringLiteral("startDate"), QStringLiteral("startHour"),
                                     QStringLiteral("endDate"), QStringLiteral("endHour")})
            if (std::none_of(nodes.begin(), nodes.end(),
                             [&title](const jnxComposerSceneNode *node) { return node->title() == title; }))
                missing << title;
        if (!missing.isEmpty())
            return QStringLiteral("The file holds no project of the analysis pages: it has no node %1 of the "
                                  "reference period.")
                       .arg(missing.join(QStringLiteral(", ")))
                + open;
        // Stops at the first node of a kind that projects do not hold and names it in the message.
        for (const jnxComposerSceneNode *node : nodes) {
            const QString kind = nodeKindNoProjectHolds(node->wrapee());
            if (!kind.isEmpty())
                return QStringLiteral("The file holds no project of the analysis pages: its node %1 is %2, which "
                                      "no project holds.")
                           .arg(jnxQuoted(node->title()), kind)
                    + open;
        }
    }
    // Uses the same start of title as the plant key in updatePortfolioTab(), which adds one box
    // per matching leaf. The count here includes nodes that are no leaves, so it is never below
    // the number of boxes added.
    const auto plants = std::count_if(nodes.begin(), nodes.end(), [](const jnxComposerSceneNode *node) {
        return node->title().startsWith(plantTitle);
    });
    // The limit is cast to a signed 64-bit number so that the comparison with the signed count is
    // not made in unsigned arithmetic.
    if (plants > qint64(velorinPortfolioTab::maximumPowerPlants))
        return QStringLiteral("The project holds %1 power plants, more than the %2 the portfolio may hold")
            .arg(plants)
            .arg(velorinPortfolioTab::maximumPowerPlants);
    return QString();
}

// Works in two passes. The first sets the single fields and adds a box for each plant; the second
// fills the boxes by the number in the title. They cannot be merged, since a capacity may stand
// before its plant's name node in the list and would then find no box.
void velorinComposerTab::updatePortfolioTab()
{
    velorinPortfolioTab *tab = d->portfolioTab;
    const QList<jnxComposerSceneNode *> nodes = d->composer->scene()->root()->nodes();
    typedef velorinPortfolioTab T;

    // One box per plant node, so that plant k lands in box k - 1 below; the
    // open refused a project of more plants than the tab holds.
    const readBackKey plant{plantTitle, readBackKey::Any, readBackKey::Start, 0, 0, {}, {}, {}, [tab] {
                                tab->powerAdded();
                            }};
    // Built as an ordinary text key, then given a callback that skips an empty path, so the tab
    // keeps the name it has. updateHJBTab() differs here: it hands an empty path on.
    readBackKey valueFunction = text("valueFunctionFile", readBackKey::String, tab, &T::setValueFunctionHJBFileName);
    valueFunction.text = [tab](const QString &path) {
        if (!path.isEmpty())
            tab->setValueFunctionHJBFileName(path);
    };
    scan(nodes, {
                    real("initialWealth", tab, &T::setWealth),
                    real("elasticityOfTheUtilityFunction", tab, &T::setUtility),
                    real("initialEmission", tab, &T::setEmission),
                    choice("taxState", 2, tab, &T::setTaxState),
                    choice("taxType", 2, tab, &T::setTaxType),
                    real("taxRate", tab, &T::setTaxRate),
                    real("initialAllocation", tab, &T::setAllocation),
                    real("otcElectricityProduction", tab, &T::setOtcElectricityProduction),
                    real("otcPrice", tab, &T::setOtcPrice),
                    plant,
                    choice("controlPathType", 3, tab, &T::setControlPathType),
                    choice("resetGraphsBeforeControlPathSimulation", 2, tab, &T::setResetGraphsBeforeSimulation),
                    valueFunction,
                });

    // Counted during the loop and reported once after it, so a project with many long names gives
    // a single warning.
    int cutNames = 0;
    for (jnxComposerSceneNode *node : nodes) {
        const QString title = node->title();
        if (!title.contains(QLatin1String("powerPlant")))
            continue;
        // "powerPlant<what> <number> - <name>", taken where it stands: a
        // long title is not split into copies of its words.
        const auto wordStart = [&title](int word) {
            // Finds where a word starts, counting words from 0, or gives -1 when the title has
            // fewer. Each blank ends a word, so two blanks in a row enclose an empty one. In
            // "powerPlantName 2 - Coal" word 1 starts at 15, word 2 at 17 and word 3, the name, at
            // 19.
            int at = 0;
            for (int k = 0; k < word; ++k) {
                const int space = title.indexOf(QLatin1Char(' '), at);
                if (space < 0)
                    return -1;
                at = space + 1;
            }
            return at;
        };
        const int second = wordStart(1);
        // A title without a blank carries no plant number.
        if (second < 0)
            continue;
        const int third = wordStart(2);
        bool ok = false;
        // The number runs up to the blank before the third word. For "powerPlantName 2 - Coal" the
        // length is 17 - 1 - 15 = 1. In "powerPlantCost 2" there is no third word, so size + 1 =
        // 17 stands in for it and the length is again 1.
        const unsigned int number =
            title.midRef(second, (third < 0 ? title.size() + 1 : third) - 1 - second).toUInt(&ok, 10);
        // Zero must be refused before the subtraction below, which would wrap it to the largest
        // unsigned number. The upper limit is the number of boxes in the tab after the first pass.
        if (!ok || number == 0 || number > tab->numberOfPowerPlants())
            continue;
        // Plants count from 1 in titles and from 0 in the tab: plant 1 is index 0.
        const unsigned int index = number - 1;
        if (title.contains(QLatin1String("Name"))) {
            // The name is the rest of the title from the fourth word on, with its own blanks. A
            // title that ends before it gives an empty name.
            const int name = wordStart(3);
            if (name >= 0 && title.size() - name > T::maximumNameLength)
                ++cutNames;
            // Asks for a leaf just as apply() did when it added the boxes. The name comes from the
            // title, so the class of the wrapped node does not matter here.
            if (dynamic_cast<jnxComposerSceneNodeLeaf *>(node))
                tab->setPowerPlantName(index, name < 0 ? QString() : title.mid(name, T::maximumNameLength));
        } else if (title.contains(QLatin1String("Capacity"))) {
            // The numeric fields take their value from the node, not from its title; the title
            // only says which plant and which field.
            setPlantValue(tab, index, node, &T::setPowerPlantCapacity);
        } else if (title.contains(QLatin1String("Cost"))) {
            setPlantValue(tab, index, node, &T::setPowerPlantCost);
        } else if (title.contains(QLatin1String("Emission"))) {
            setPlantValue(tab, index, node, &T::setPowerPlantEmission);
        }
    }
    if (cutNames > 0)
        jnxLogWarning(17, QStringLiteral("The names of %1 plant(s) hold more than %2 characters: the first %2 of "
                                         "each are kept")
                              .arg(cutNames)
                              .arg(T::maximumNameLength));
    refusals().finish();
}

// A single scan, so the setters run in the order of the nodes. The three counts are checked only
// for fitting an int.
void velorinComposerTab::updatePDFTab()
{
    velorinPDFTab *tab = d->pdfTab;
    typedef velorinPDFTab T;
    scan(d->composer->scene()->root()->nodes(),
         {
             count("numberOfMonteCarloSimulations", tab, &T::setNumberOfMonteCarloSimulations),
             count("numberOfMonteCarloSimulationsPreStep", tab, &T::setNumberOfMonteCarloSimulationsPreStep),
             count("numberOfBins", tab, &T::setNumberOfBins),
             choice("resetGraphsBeforePDFSimulation", 2, tab, &T::setResetGraphsBeforeSimulation),
         });
    refusals().finish();
}

void velorinComposerTab::updateHJBTab()
{
    velorinHJBTab *tab = d->hjbTab;
    typedef velorinHJBTab T;
    // Collects the isoline values in the order of the nodes; they become one text after the scan.
    QStringList isoValues;
    // Matches as a part of the title because there is one such node per value. Nodes that contain
    // this text but wrap no real are passed over by apply().
    readBackKey isoValue{"hjbIsoValuesSetValue", readBackKey::Real, readBackKey::Part, 0, 0, {}, {}, {}, {}};
    // Writes six significant digits: 0.123456789 becomes 0.123457. The reference to the local list
    // holds because the key is used only by the scan in this call.
    isoValue.real = [&isoValues](double value) { isoValues << QString::number(value, 'g', 6); };
    // A relative name is the document's: taken against its folder.
    readBackKey valueFunction = text("valueFunctionHJBFile", readBackKey::String, tab, &T::setValueFunctionHJBFileName);
    // Read once and copied into the callback, which resolves the path when the scan reaches its
    // node.
    const QString folder = d->composer->documentFolder();
    valueFunction.text = [this, tab, folder](const QString &path) {
        // An empty path is passed on as it is; resolved against the folder it would no longer be
        // empty.
        tab->setValueFunctionHJBFileName(path.isEmpty() ? path : velorinRunFiles::absolute(folder, path));
        // Remembers the name as the tab reports it after the setter, so that later comparisons
        // with the tab use the same form. Without such a node in the project the remembered name
        // stays as it was.
        d->projectValueFunctionFile = tab->valueFunctionHJBFileName();
    };

    // The titles "gridDimension" and "dimension" lead to the same setter, so in a project with
    // both the later node counts. The maximum number of time steps takes the full 64-bit range,
    // because its setter gets the value without a cast to int.
    scan(d->composer->scene()->root()->nodes(),
         {
             choice("gridDimension", 3, tab, &T::setGridDimension),
             real("theta", tab, &T::setTheta),
             real("CFL", tab, &T::setCFL),
             choice("numberOfTimeStepsImposed", 2, tab, &T::setNumberOfTimeStepsImposed),
             integerKey("maximumNumberOfTimeSteps", std::numeric_limits<qint64>::min(),
                        std::numeric_limits<qint64>::max(),
                        [tab](qint64 value) { tab->setMaximumNumberOfTimeSteps(value); }),
             real("tolerance", tab, &T::setTolerance),
             count("numberOfPolicyIterations", tab, &T::setNumberOfPolicyIterations),
             choice("dimension", 3, tab, &T::setGridDimension),
             choice("linearSolver", 5, tab, &T::setLinearSolver),
             real("emissionMinValue", tab, &T::setEmissionMinValue),
             real("emissionMaxValue", tab, &T::setEmissionMaxValue),
             count("emissionNumberOfValues", tab, &T::setEmissionNumberOfValues),
             real("spotMinValue", tab, &T::setSpotMinValue),
             real("spotMaxValue", tab, &T::setSpotMaxValue),
             count("spotNumberOfValues", tab, &T::setSpotNumberOfValues),
             count("viewRefreshTimeStep", tab, &T::setViewRefreshTimeStep),
             text("hjbIsoGraph", readBackKey::String, tab, &T::setIsolinesGraph),
             choice("hjbIsoXindex", 3, tab, &T::setIsolinesXaxis),
             choice("hjbIsoYindex", 3, tab, &T::setIsolinesYaxis),
             isoValue,
             choice("writeValueFunctionHJBFile", 2, tab, &T::setWriteValueFunctionHJBFile),
             valueFunction,
         });
    // Runs even when no node matched, so a project without isoline values empties the field. The
    // other fields keep their content when their node is absent.
    tab->setIsolinesZvalues(isoValues.join(QLatin1Char(' ')));
    refusals().finish();
}
