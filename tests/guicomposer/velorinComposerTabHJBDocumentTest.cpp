/*
 * Checks the HJB compositions that the composer tab generates: which nodes exist, in which scope,
 * with which value, id and position, and how their ports are joined. The first tests call single
 * building steps of the composer with chosen start values of id, x and y and check how far these
 * counters move. The later ones build a whole composition through the tabs and check its wiring,
 * counts and XML document. Settings go in through the tabs, and results come out through
 * RecordView, which reads the live record, so values from one build are copied before the next.
 */
#include "hjbCompositionTestSupport.h"

#include "velorinCompositionRecord.h"
#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPlot3DView.h"
#include "velorinPortfolioTab.h"

#include <jnxContainerVector.h>

#include <QDomElement>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The loop titles double as prefixes: a loop's two inner scopes are its title followed by
// Conditional or Body. The order of indexNames matters too, as the first name gets the centred
// scheme, later ones a Neumann scheme, and the loops list their index ports in this order.
const QString root = QStringLiteral("root");
const QString timeLoop = QStringLiteral("WhileIteLowNumbOfTimeStep");
const QString policyLoop = QStringLiteral("WhileIteLowNumbOfPolicyIteration");
const QStringList indexNames = {QStringLiteral("gridIndexesInside"), QStringLiteral("gridIndexesAllBoundaries")};

// One expected node, matched against record fields 1 to 5; field 0, the id, is checked elsewhere.
// The char pointers own nothing, so a test that computes a scope name keeps it in a QByteArray
// until expectPlaced returns.
struct Placed
{
    const char *title;
    const char *scope;
    const char *kind;
    QString value;
    const char *x;
    const char *y;
};

// Checks scope, kind, value and position of each node of the table.
void expectPlaced(const RecordView &view, const QList<Placed> &nodes)
{
    for (const Placed &p : nodes) {
        const QStringList fields = view.node(p.title);
        // The at() calls below need six fields. A failed ASSERT returns from this helper only: the
        // rest of the table is skipped, but the calling test goes on.
        ASSERT_GE(fields.size(), 6) << p.title;
        EXPECT_EQ(fields.at(1), p.scope) << p.title;
        EXPECT_EQ(fields.at(2), p.kind) << p.title;
        EXPECT_EQ(fields.at(3), p.value) << p.title;
        EXPECT_EQ(fields.at(4), p.x) << p.title;
        EXPECT_EQ(fields.at(5), p.y) << p.title;
    }
}

// Every edge of every scope joins ids that exist: node ids, or the block ids
// of a loop whose blocks the scope or its parent holds.
void expectEdgesJoinExistingIds(const velorinCompositionRecord &record)
{
    // One set covers all scopes, so the check is that an id exists somewhere in the record, not
    // that the edge's own scope can see it.
    QSet<QString> ids;
    for (const QStringList &fields : record.compositionNodes()) {
        ids << fields.value(0);
        // Edges meet a loop at its blocks, which have ids of their own and no node entry. Fields 8
        // and 9 of the loop node hold them, Conditional then Body.
        if (fields.value(2) == QLatin1String("while"))
            ids << fields.value(8) << fields.value(9);
    }
    const auto &edges = record.compositionEdges();
    for (auto it = edges.constBegin(); it != edges.constEnd(); ++it) {
        // An edge's fields 0 and 2 are its source and destination ids; 1 and 3 are the ports.
        EXPECT_TRUE(ids.contains(it.value().value(0))) << it.key().toStdString() << " " << it.value().join(' ').toStdString();
        EXPECT_TRUE(ids.contains(it.value().value(2))) << it.key().toStdString() << " " << it.value().join(' ').toStdString();
    }
}

void feedSurface(velorinHJBTab *tab, const QString &key)
{
    // setData receives pointers, so the vectors are static and outlive this call. Calls share
    // them, hence the clearing before each refill: without it a second call would hold 4 x values,
    // 4 y values and 8 z values.
    static jnxContainerVector<double> x, y, z;
    x.clear();
    y.clear();
    z.clear();
    x << 0.0 << 1.0;
    y << 10.0 << 20.0;
    z << 1.0 << 2.0 << 3.0 << 4.0;
    // Two x and two y values need 2 * 2 = 4 z values. The key must name a 3D view of the HJB tab,
    // since the cast gives null for anything else.
    qobject_cast<velorinPlot3DView *>(tab->hjbView()->views().value(key))->setData(&x, &y, &z);
}

// The default types describe a link from one node's output to another's input. Inside a loop the
// block's own ports face the other way: an edge that starts at a block's input port has source
// type "input", and one that ends at a block's output port has destination type "output".
RecordEdge edge(const QString &source, int sourcePort, const QString &destination, int destinationPort,
                const QString &sourceType = "output", const QString &destinationType = "input")
{
    return {source, sourcePort, destination, destinationPort, sourceType, destinationType};
}

} // namespace

TEST(velorinComposerTabHJBData, TwentyNodesInFourColumns)
{
    HJBTabs tabs;
    // The values are picked to show how numbers become text. Reals keep six significant digits, so
    // 0.123456789 is recorded as 0.123457, 1234567 as 1.23457e+06 and 1e-5 as 1e-05, while the
    // file name with a blank in it must come through whole.
    tabs.hjb->setCFL(0.123456789);
    tabs.hjb->setTheta(0.5);
    tabs.hjb->setTolerance(1e-5);
    tabs.hjb->setNumberOfPolicyIterations(7);
    tabs.hjb->setMaximumNumberOfTimeSteps(99);
    tabs.hjb->setLinearSolver(4);
    tabs.hjb->setEmissionMinValue(-2.5);
    tabs.hjb->setEmissionMaxValue(1234567);
    tabs.hjb->setSpotMinValue(5);
    tabs.hjb->setSpotMaxValue(95);
    tabs.hjb->setViewRefreshTimeStep(24);
    tabs.hjb->setAllowedSize(3);
    tabs.hjb->setValueFunctionHJBFileName("/tmp/some dir/value.hjb");

    unsigned int id = 40;
    int x = 1000;
    int y = 400;
    tabs.composer->addHJBDataToComposition(id, x, y);
    // Twenty nodes take ids 40 to 59, so 60 is the next free one. y ends on the last row of a
    // four-row column, 400 + 3 * 50 = 550, not below it, and x keeps its start although the spot
    // column stands at 1400.
    EXPECT_EQ(id, 60u);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 550);

    const RecordView view(tabs.record());
    // The write flag, like numberOfTimeStepsImposed below, is read from the tab rather than
    // written as a literal, so the test holds whatever the tab's defaults are.
    const QString hjbWrite = QString::number(tabs.hjb->writeValueFunctionHJBFile());
    const QList<Placed> nodes = {
        {"CFL", "root", "real", "0.123457", "2600", "-50"},
        {"numberOfTimeStepsImposed", "root", "integer", QString::number(tabs.hjb->numberOfTimeStepsImposed()),
         "2600", "0"},
        {"maximumNumberOfTimeSteps", "root", "integer", "99", "2600", "50"},
        {"theta", "root", "real", "0.5", "2600", "100"},
        {"tolerance", "root", "real", "1e-05", "2600", "150"},
        {"numberOfPolicyIterations", "root", "integer", "7", "2600", "200"},
        {"dimension", "root", "integer", "1", "2600", "250"},
        {"linearSolver", "root", "integer", "4", "2600", "300"},
        {"emissionName", "root", "string", "Emission", "1000", "400"},
        {"emissionMinValue", "root", "real", "-2.5", "1000", "450"},
        {"emissionMaxValue", "root", "real", "1.23457e+06", "1000", "500"},
        {"emissionNumberOfValues", "root", "integer", "21", "1000", "550"},
        {"spotName", "root", "string", "Spot", "1400", "400"},
        {"spotMinValue", "root", "real", "5", "1400", "450"},
        {"spotMaxValue", "root", "real", "95", "1400", "500"},
        {"spotNumberOfValues", "root", "integer", "21", "1400", "550"},
        {"viewRefreshTimeStep", "root", "integer", "24", "3800", "900"},
        {"writeValueFunctionHJBFile", "root", "integer", hjbWrite, "3800", "950"},
        {"valueFunctionHJBFile", "root", "string", "/tmp/some dir/value.hjb", "3800", "1000"},
        {"allowedSize", "root", "real", "3", "3800", "1050"},
    };
    expectPlaced(view, nodes);
    // Together with the table this rules out extra nodes. It also guards the id loop, which relies
    // on the table being in creation order.
    ASSERT_EQ(tabs.record().compositionNodes().size(), nodes.size());
    // Ids follow the table.
    for (int i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(view.field(nodes.at(i).title, 0), QString::number(40 + i)) << nodes.at(i).title;
    // This step only creates nodes; linking them is left to the steps that use them.
    EXPECT_EQ(view.edgeCount(), 0);
}

TEST(velorinComposerTabHJBData, IsolineValuesSplitOnBlanksOnly)
{
    struct Case
    {
        const char *text;
        QStringList values;
    };
    // Only the space character separates values. Leading, trailing and repeated spaces give no
    // empty entries, a tab stays inside its value, and the text is not parsed: 0.50 keeps its last
    // zero and x is taken as it is.
    const Case cases[] = {
        {"  10   20 ", {"10", "20"}},
        {"1e3\t5 0.50", {"1e3\t5", "0.50"}},
        {"   ", {}},
        {"x", {"x"}},
    };
    for (const Case &c : cases) {
        HJBTabs tabs;
        tabs.hjb->setIsolinesZvalues(c.text);
        unsigned int id = 0;
        int x = 0;
        int y = 0;
        tabs.composer->addHJBIsolinesDataToComposition(id, x, y);
        const RecordView view(tabs.record());
        const int n = c.values.size();
        // Five nodes are fixed (graph, two axis indexes, size, array) and each value adds three
        // (set, index, value). For the first case n = 2, so the id ends at 5 + 6 = 11. At 50 per
        // row, y ends at 200 + 300 = 500, the row of the last node.
        EXPECT_EQ(int(id), 5 + 3 * n) << c.text;
        EXPECT_EQ(y, 200 + 150 * n) << c.text;
        EXPECT_EQ(view.field("hjbIsoValuesSize", 3), QString::number(n)) << c.text;
        EXPECT_EQ(view.field("hjbIsoValues", 2), "array_scalar") << c.text;
        // Each set node is fed the array, its index and its value (a project
        // holds them too: unfed, they would fail its run).
        auto id_ = [&view](const QString &title) { return view.field(title, 0); };
        // The array's length is linked to its port 1 even when there are no values, where the size
        // node holds 0.
        EXPECT_EQ(view.edgesInto(root, id_("hjbIsoValues"), 1),
                  QList<RecordEdge>({edge(id_("hjbIsoValuesSize"), 0, id_("hjbIsoValues"), 1)}));
        // The set nodes form a chain: the first takes the array itself at port 0 and each later
        // one takes the set node before it, so the last one hands on an array with all values
        // filled in.
        QString previous = QStringLiteral("hjbIsoValues");
        for (int i = 0; i < n; ++i) {
            const QString index = QString::number(i);
            const QString set = "hjbIsoValuesSet" + index;
            EXPECT_EQ(view.field(set, 2), "array_scalar_set") << c.text;
            EXPECT_EQ(view.field("hjbIsoValuesSetIndex" + index, 3), index) << c.text;
            EXPECT_EQ(view.field("hjbIsoValuesSetValue" + index, 3), c.values.at(i)) << c.text;
            EXPECT_EQ(view.edgesInto(root, id_(set), 0), QList<RecordEdge>({edge(id_(previous), 0, id_(set), 0)}));
            EXPECT_EQ(view.edgesInto(root, id_(set), 1),
                      QList<RecordEdge>({edge(id_("hjbIsoValuesSetIndex" + index), 0, id_(set), 1)}));
            EXPECT_EQ(view.edgesInto(root, id_(set), 2),
                      QList<RecordEdge>({edge(id_("hjbIsoValuesSetValue" + index), 0, id_(set), 2)}));
            previous = set;
        }
        // One edge for the size and three per set node: array, index and value. With no values
        // only the size edge remains.
        EXPECT_EQ(view.edgeCount(), 1 + 3 * n) << c.text;
        // Numbering starts at 0, so a node with index n would be one too many.
        EXPECT_TRUE(view.node("hjbIsoValuesSet" + QString::number(n)).isEmpty()) << c.text;
    }
}

TEST(velorinComposerTabHJBData, IsolineChainPositions)
{
    HJBTabs tabs;
    tabs.hjb->setIsolinesGraph("Indifference price");
    tabs.hjb->setIsolinesXaxis(2);
    tabs.hjb->setIsolinesYaxis(1);
    tabs.hjb->setIsolinesZvalues("1 2 3");
    unsigned int id = 20;
    int x = 0;
    int y = 150;
    tabs.composer->addHJBIsolinesDataToComposition(id, x, y);
    // With three values, 5 + 9 = 14 ids are drawn from 20 on, giving 34. y moves 4 * 50 over the
    // fixed nodes and 9 * 50 over the chain: 150 + 200 + 450 = 800.
    EXPECT_EQ(id, 34u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 800);
    // The first and last links of the chain are sampled. A value takes three rows, so the set node
    // of value 2 stands at 400 + 2 * 150 = 700, with its index and value at 750 and 800.
    expectPlaced(RecordView(tabs.record()),
                 {{"hjbIsoGraph", "root", "string", "Indifference price", "0", "150"},
                  {"hjbIsoXindex", "root", "integer", "2", "0", "200"},
                  {"hjbIsoYindex", "root", "integer", "1", "0", "250"},
                  {"hjbIsoValuesSize", "root", "integer", "3", "0", "300"},
                  {"hjbIsoValues", "root", "array_scalar", "", "0", "350"},
                  {"hjbIsoValuesSet0", "root", "array_scalar_set", "", "0", "400"},
                  {"hjbIsoValuesSet2", "root", "array_scalar_set", "", "0", "700"},
                  {"hjbIsoValuesSetIndex2", "root", "integer", "2", "0", "750"},
                  {"hjbIsoValuesSetValue2", "root", "real", "3", "0", "800"}});
}

TEST(velorinComposerTabHJBSchemes, OneCentredSchemeThenNeumannSchemes)
{
    struct Case
    {
        QStringList names;
        QStringList implementations;
    };
    // The scheme is chosen by place, not by name: the third name, "more", is no known index set
    // and still gets the Neumann scheme. An empty list must leave the counters and the record
    // untouched.
    const Case cases[] = {
        {{}, {}},
        {{"gridIndexesInside"}, {"velorinHJB2DDiscreteSchemePosCenter"}},
        {{"gridIndexesInside", "gridIndexesAllBoundaries", "more"},
         {"velorinHJB2DDiscreteSchemePosCenter", "velorinHJB2DDiscreteSchemePosBoundaryNeumann",
          "velorinHJB2DDiscreteSchemePosBoundaryNeumann"}},
    };
    for (const Case &c : cases) {
        HJBTabs tabs;
        unsigned int id = 7;
        int x = 3000;
        int y = 200;
        tabs.composer->addHJBDiscreteSchemeToComposition(id, x, y, c.names, "Initialization", "someScope");
        // x moves 400 per scheme, also past the last one, so it ends where a further scheme would
        // stand. y comes back unchanged although the nodes are drawn 220 lower, at 200 + 220 =
        // 420.
        EXPECT_EQ(x, 3000 + 400 * c.names.size());
        EXPECT_EQ(y, 200);
        EXPECT_EQ(int(id), 7 + c.names.size());
        EXPECT_EQ(tabs.record().compositionNodes().size(), c.names.size());
        for (int k = 0; k < c.names.size(); ++k) {
            const QStringList fields = RecordView(tabs.record()).node("hjbDiscreteScheme" + c.names.at(k) + "Initialization");
            // All six fields are compared at once. The scope is taken as given, with no check that
            // it exists, and the suffix "Initialization" only goes into the title.
            EXPECT_EQ(fields, QStringList({QString::number(7 + k), "someScope", "velorinHJBAbstractDiscreteScheme",
                                           c.implementations.at(k), QString::number(3000 + 400 * k), "420"}));
        }
        // The schemes are left unlinked here, because their inputs differ between the
        // initialization and the policy loop.
        EXPECT_EQ(RecordView(tabs.record()).edgeCount(), 0);
    }
}

TEST(velorinComposerTabHJBPolicyLoop, LoopNodesAndPositions)
{
    HJBTabs tabs;
    tabs.hjb->setTolerance(1e-5);
    tabs.hjb->setLinearSolver(1);
    unsigned int id = 100;
    int x = 4500;
    int y = 600;
    const QString body = policyLoop + "Body";
    const QString conditional = policyLoop + "Conditional";
    const QString scope = timeLoop + "Body";
    tabs.composer->addHJBPolicyIterationToComposition(id, x, y, indexNames, policyLoop, scope);
    // x moves 355 to the first scheme and then 400 for each of the two: 4500 + 355 + 800 = 5655.
    // The caller places what follows the loop from there.
    EXPECT_EQ(x, 5655);
    EXPECT_EQ(y, 650);
    // The Body block draws id 100, the Conditional block 101 and the loop 102. No node carries 103
    // or 104; the other seventeen nodes take 105 to 121, so 122 is next.
    EXPECT_EQ(id, 105u + 17u);

    const RecordView view(tabs.record());
    // Field 3 lists the port labels in three groups parted by blanks: Conditional inputs, Body
    // inputs, outputs. A label can therefore hold no blank, and commas part the labels within a
    // group. Starred Body inputs have no output of the same name, while the unstarred ones,
    // Iteration to U, come out again for the next turn.
    EXPECT_EQ(view.node(policyLoop),
              QStringList({"102", scope, "while",
                           "Iteration,StopCriterium,Tolerance*,NumberOfPolicyIterations* "
                           "Iteration,StopCriterium,A,F,U,B*,(1-Theta)Dt*,Grid*,Data*,BoundaryConditions*,"
                           "gridIndexesInside*,gridIndexesAllBoundaries* Iteration,StopCriterium,A,F,U",
                           "4500", "600", "1600", "600", "101", "100"}));
    EXPECT_EQ(view.field("iterationPolicy", 0), "105");
    // These arrays keep the scope names alive for the char pointers in the table below.
    const QByteArray b = body.toLatin1();
    const QByteArray c = conditional.toLatin1();
    const QByteArray s = scope.toLatin1();
    // The Conditional nodes stand ninths of the loop's 1600 apart, fractions dropped: 4500 + 1600
    // / 9 gives 4677 and two ninths give 4855. F_reset keeps its fraction, 4544.44, so not every x
    // is a whole number.
    expectPlaced(view, {
        {"iterationPolicy", s, "integer", "0", "4300", "800"},
        {"hjbStopCriteriumPolicy", s, "real", "1e-05", "4300", "800"},
        {"iterationPolicyLowerSize", c, "lt", "", "5211", "700"},
        {"iterationPolicyEqual0", c, "equal", "", "4855", "700"},
        {"iterationPolicyMin", c, "integer", "0", "4677", "700"},
        {"tolerancePolicyGreaterSize", c, "gte", "", "5033", "700"},
        {"iterationEqual0OrStopCriteriumPolicy", c, "or", "", "5033", "700"},
        {"iterationLowerSizeAndStopCriteriumPolicy", c, "and", "", "5388", "700"},
        {"incrIterationPolicy", b, "incr", "", "4855", "850"},
        {"F_reset", b, "array_scalar", "", "4544.44", "900"},
        {"sparseSystemSolver", b, "velorinAbstractSparseSystemSolver", "velorinSparseSystemSolverSparskitGMRES",
         "5655", "900"},
        {"hjbPolicyIterationStopCriterium", b, "velorinHJBPolicyIterationStopCriterium", "", "5833", "900"},
        {"Id-(1-Theta)*dT*A", b, "velorinHJBSparseMatrixBuilderSolver", "", "5477", "950"},
        {"nullValuesForF", b, "real", "0", "4544.44", "1000"},
        {"B+(1-Theta)*dT*F", b, "velorinHJBVectorBuilderRHS", "", "5477", "1050"},
        {"hjbDiscreteSchemegridIndexesInsidePolicyIteration", b, "velorinHJBAbstractDiscreteScheme",
         "velorinHJB2DDiscreteSchemePosCenter", "4855", "870"},
        {"hjbDiscreteSchemegridIndexesAllBoundariesPolicyIteration", b, "velorinHJBAbstractDiscreteScheme",
         "velorinHJB2DDiscreteSchemePosBoundaryNeumann", "5255", "870"},
    });
    // The seventeen nodes of the table and the loop itself. The two blocks take ids but are no
    // nodes of the record.
    EXPECT_EQ(tabs.record().compositionNodes().size(), 18);
    // An edge is filed under the scope it is drawn in: the two start values lie outside the loop,
    // and the 11 and 32 edges lie inside its two blocks.
    EXPECT_EQ(view.edges(scope).size(), 2);
    EXPECT_EQ(view.edges(conditional).size(), 11);
    EXPECT_EQ(view.edges(body).size(), 32);
}

TEST(velorinComposerTabHJBPolicyLoop, ConditionAndBodyWiring)
{
    HJBTabs tabs;
    unsigned int id = 0;
    int x = 4500;
    int y = 600;
    const QString body = policyLoop + "Body";
    const QString conditional = policyLoop + "Conditional";
    const QString scope = timeLoop + "Body";
    tabs.composer->addHJBPolicyIterationToComposition(id, x, y, indexNames, policyLoop, scope);
    const RecordView view(tabs.record());
    auto id_ = [&](const char *title) { return view.field(title, 0); };
    // Fields 8 and 9 are the Conditional and Body block ids, in that order, although the Body id
    // is drawn first.
    const QString condBlock = view.field(policyLoop, 8);
    const QString bodyBlock = view.field(policyLoop, 9);
    const QString inside = "hjbDiscreteSchemegridIndexesInsidePolicyIteration";
    const QString boundary = "hjbDiscreteSchemegridIndexesAllBoundariesPolicyIteration";

    // The step links only the two start values it makes itself; the other inputs of the loop are
    // the caller's to feed. Here and for the condition the whole list is compared, so an extra
    // edge, or the same edges added in another order, fails the test.
    EXPECT_EQ(view.edges(scope), QList<RecordEdge>({edge(id_("iterationPolicy"), 0, bodyBlock, 0),
                                                    edge(id_("hjbStopCriteriumPolicy"), 0, bodyBlock, 1)}));
    // Iteration < N and (Iteration = 0 or StopCriterium >= Tolerance).
    EXPECT_EQ(view.edges(conditional),
              QList<RecordEdge>({
                  edge(condBlock, 0, id_("iterationPolicyLowerSize"), 0, "input", "input"),
                  edge(condBlock, 3, id_("iterationPolicyLowerSize"), 1, "input", "input"),
                  edge(condBlock, 0, id_("iterationPolicyEqual0"), 0, "input", "input"),
                  edge(id_("iterationPolicyMin"), 0, id_("iterationPolicyEqual0"), 1),
                  edge(condBlock, 1, id_("tolerancePolicyGreaterSize"), 0, "input", "input"),
                  edge(condBlock, 2, id_("tolerancePolicyGreaterSize"), 1, "input", "input"),
                  edge(id_("iterationPolicyEqual0"), 0, id_("iterationEqual0OrStopCriteriumPolicy"), 0),
                  edge(id_("tolerancePolicyGreaterSize"), 0, id_("iterationEqual0OrStopCriteriumPolicy"), 1),
                  edge(id_("iterationPolicyLowerSize"), 0, id_("iterationLowerSizeAndStopCriteriumPolicy"), 0),
                  edge(id_("iterationEqual0OrStopCriteriumPolicy"), 0, id_("iterationLowerSizeAndStopCriteriumPolicy"), 1),
                  edge(id_("iterationLowerSizeAndStopCriteriumPolicy"), 0, condBlock, 0, "output", "output"),
              }));

    // The interior scheme starts from A and F reset to zeros, without the
    // boundary conditions; the boundary scheme continues and feeds the system
    // and the loop's A and F.
    const QString s1 = view.field(inside, 0);
    // Body input ports follow the label list: 2 A, 3 F, 4 U, 7 Grid, 8 Data, 9 BoundaryConditions,
    // then the index sets from 10 on. Scheme input ports are 0 A, 1 F, 2 grid, 3 index set, 4
    // data, 5 U and 6 boundary conditions.
    const QString s2 = view.field(boundary, 0);
    // A goes straight from the block to the first scheme, but F passes through F_reset, which
    // takes the block's F at port 0 and the value 0 at port 2. The scheme's port 1 has that one
    // edge, so it cannot also be fed the F of the last pass directly.
    EXPECT_EQ(view.edgesInto(body, s1, 0), QList<RecordEdge>({edge(bodyBlock, 2, s1, 0, "input", "input")}));
    EXPECT_EQ(view.edgesInto(body, s1, 1), QList<RecordEdge>({edge(id_("F_reset"), 0, s1, 1)}));
    EXPECT_TRUE(view.edgesInto(body, s1, 6).isEmpty());
    EXPECT_EQ(view.edgesInto(body, id_("F_reset"), 0),
              QList<RecordEdge>({edge(bodyBlock, 3, id_("F_reset"), 0, "input", "input")}));
    EXPECT_EQ(view.edgesInto(body, id_("F_reset"), 2), QList<RecordEdge>({edge(id_("nullValuesForF"), 0, id_("F_reset"), 2)}));
    // Taking both outputs of the first scheme makes the second depend on it, so it works on A and
    // F after the interior part is written.
    EXPECT_EQ(view.edgesInto(body, s2, 0), QList<RecordEdge>({edge(s1, 0, s2, 0)}));
    EXPECT_EQ(view.edgesInto(body, s2, 1), QList<RecordEdge>({edge(s1, 1, s2, 1)}));
    EXPECT_EQ(view.edgesInto(body, s2, 6), QList<RecordEdge>({edge(bodyBlock, 9, s2, 6, "input", "input")}));
    // Index sets are paired with schemes by position: Body input 10 is the first name in
    // indexNames and 11 the second. Swapping the names without swapping these ports would give a
    // scheme the wrong grid points.
    EXPECT_EQ(view.edgesInto(body, s1, 3), QList<RecordEdge>({edge(bodyBlock, 10, s1, 3, "input", "input")}));
    EXPECT_EQ(view.edgesInto(body, s2, 3), QList<RecordEdge>({edge(bodyBlock, 11, s2, 3, "input", "input")}));
    // U, grid and data are the same for both schemes and come from the block, not from one scheme
    // to the next.
    for (const QString &scheme : {s1, s2}) {
        EXPECT_EQ(view.edgesInto(body, scheme, 5), QList<RecordEdge>({edge(bodyBlock, 4, scheme, 5, "input", "input")}));
        EXPECT_EQ(view.edgesInto(body, scheme, 2), QList<RecordEdge>({edge(bodyBlock, 7, scheme, 2, "input", "input")}));
        EXPECT_EQ(view.edgesInto(body, scheme, 4), QList<RecordEdge>({edge(bodyBlock, 8, scheme, 4, "input", "input")}));
    }
    // From here on the second scheme is the only source of A and F: one edge each to the two
    // builders of the linear system and one each to the block's outputs.
    EXPECT_EQ(view.edgesInto(body, id_("Id-(1-Theta)*dT*A"), 0), QList<RecordEdge>({edge(s2, 0, id_("Id-(1-Theta)*dT*A"), 0)}));
    EXPECT_EQ(view.edgesInto(body, id_("B+(1-Theta)*dT*F"), 3), QList<RecordEdge>({edge(s2, 1, id_("B+(1-Theta)*dT*F"), 3)}));
    // As a destination within its own scope the Body block is addressed by output port: 1
    // StopCriterium, 2 A, 3 F and 4 U. The same numbers on the input side mean the same names,
    // which is what lets the values go round.
    EXPECT_EQ(view.edgesInto(body, bodyBlock, 2), QList<RecordEdge>({edge(s2, 0, bodyBlock, 2, "output", "output")}));
    EXPECT_EQ(view.edgesInto(body, bodyBlock, 3), QList<RecordEdge>({edge(s2, 1, bodyBlock, 3, "output", "output")}));
    EXPECT_EQ(view.edgesInto(body, bodyBlock, 4),
              QList<RecordEdge>({edge(id_("sparseSystemSolver"), 0, bodyBlock, 4, "output", "output")}));
    EXPECT_EQ(view.edgesInto(body, bodyBlock, 1),
              QList<RecordEdge>({edge(id_("hjbPolicyIterationStopCriterium"), 0, bodyBlock, 1, "output", "output")}));
    // The stop criterion compares U before and after the solve.
    EXPECT_EQ(view.edgesInto(body, id_("hjbPolicyIterationStopCriterium"), 1),
              QList<RecordEdge>({edge(bodyBlock, 4, id_("hjbPolicyIterationStopCriterium"), 1, "input", "input")}));
    // Port 1 takes U as it entered this pass and port 2 the solver's new U. Feeding both from one
    // side would make the difference vanish and end the loop too early.
    EXPECT_EQ(view.edgesInto(body, id_("hjbPolicyIterationStopCriterium"), 2),
              QList<RecordEdge>({edge(id_("sparseSystemSolver"), 0, id_("hjbPolicyIterationStopCriterium"), 2)}));
    // These solver inputs, and port 0 of the right-hand side builder below, are left without an
    // edge on purpose; the test guards against one being added.
    for (int port : {3, 4})
        EXPECT_TRUE(view.edgesInto(body, id_("sparseSystemSolver"), port).isEmpty());
    EXPECT_TRUE(view.edgesInto(body, id_("B+(1-Theta)*dT*F"), 0).isEmpty());
}

TEST(velorinComposerTabHJBPolicyLoop, OneIndexSetLeavesTheSystemInputsToNobody)
{
    HJBTabs tabs;
    unsigned int id = 0;
    int x = 0;
    int y = 0;
    const QString body = policyLoop + "Body";
    tabs.composer->addHJBPolicyIterationToComposition(id, x, y, {"gridIndexesInside"}, policyLoop, "root");
    // The same 355 offset as with two index sets, plus 400 for the single scheme.
    EXPECT_EQ(x, 355 + 400);
    const RecordView view(tabs.record());
    // The label list ends with the one index set given, so the loop has 11 Body inputs instead of
    // 12.
    EXPECT_TRUE(view.field(policyLoop, 3).endsWith("BoundaryConditions*,gridIndexesInside* Iteration,StopCriterium,A,F,U"));
    EXPECT_EQ(view.field("hjbDiscreteSchemegridIndexesInsidePolicyIteration", 3), "velorinHJB2DDiscreteSchemePosCenter");
    const QString bodyBlock = view.field(policyLoop, 9);
    // The edges into the system builders and back to the block's A and F start at the scheme after
    // the interior one. With one index set there is none, so all four are absent; the interior
    // scheme does not take its place.
    EXPECT_TRUE(view.edgesInto(body, view.field("Id-(1-Theta)*dT*A", 0), 0).isEmpty());
    EXPECT_TRUE(view.edgesInto(body, view.field("B+(1-Theta)*dT*F", 0), 3).isEmpty());
    EXPECT_TRUE(view.edgesInto(body, bodyBlock, 2).isEmpty());
    EXPECT_TRUE(view.edgesInto(body, bodyBlock, 3).isEmpty());
    // This is the 32 edges of the two-set loop without the second scheme's seven inputs and the
    // four edges that leave it: 32 - 7 - 4 = 21.
    EXPECT_EQ(view.edges(body).size(), 13 + 8);
}

TEST(velorinComposerTabHJBPolicyLoop, SolverAndStartValueFromTheTab)
{
    struct Case
    {
        int linearSolver;
        double tolerance;
        const char *implementation;
        const char *start;
    };
    // Indexes 0 to 4 name five solvers, and an index outside that range, -1 or 5, gives the Jacobi
    // solver, the same as 3. The tolerance is recorded with six significant digits, so 0.1234567
    // becomes 0.123457.
    const Case cases[] = {
        {0, 1e-5, "velorinSparseSystemSolverSparskitBGSTAB", "1e-05"},
        {1, 0.001, "velorinSparseSystemSolverSparskitGMRES", "0.001"},
        {2, 2.5e-7, "velorinSparseSystemSolverSparskitCG", "2.5e-07"},
        {3, 0.1234567, "velorinSparseSystemSolverJacobi", "0.123457"},
        {4, 1e6, "velorinSparseSystemSolverGaussSeidel", "1e+06"},
        {-1, 1, "velorinSparseSystemSolverJacobi", "1"},
        {5, 1, "velorinSparseSystemSolverJacobi", "1"},
    };
    for (const Case &c : cases) {
        HJBTabs tabs;
        tabs.hjb->setLinearSolver(c.linearSolver);
        tabs.hjb->setTolerance(c.tolerance);
        unsigned int id = 0;
        int x = 0;
        int y = 0;
        tabs.composer->addHJBPolicyIterationToComposition(id, x, y, indexNames, policyLoop, "root");
        const RecordView view(tabs.record());
        EXPECT_EQ(view.field("sparseSystemSolver", 3), c.implementation) << c.linearSolver;
        // The stop criterion starts at the tolerance itself. The loop's condition asks for greater
        // or equal, so this start value does not end the loop before its first pass.
        EXPECT_EQ(view.field("hjbStopCriteriumPolicy", 3), c.start) << c.tolerance;
    }
}

namespace {

// The whole HJB composition, built as the HJB tab's run builds it.
class HJBComposition : public ::testing::Test
{
protected:
    const velorinCompositionRecord &build(bool writing)
    {
        tabs.hjb->setValueFunctionHJBFileName("/tmp/velorinHJBDocument.hjb");
        // The setter takes an index whose 0 means yes, so the sense is reversed: writing on passes
        // 0 and writing off passes 1.
        tabs.hjb->setWriteValueFunctionHJBFile(writing ? 0 : 1);
        return tabs.build(velorinComposerTab::HJBComposition);
    }
    HJBTabs tabs;
};

} // namespace

TEST_F(HJBComposition, NodeAndEdgeCountsPerScope)
{
    struct Case
    {
        bool writing;
        int plants;
    };
    // The four cases share one set of tabs and plants are only ever added, so the plant counts
    // must not fall from one case to the next.
    for (const Case c : {Case{true, 1}, Case{false, 1}, Case{true, 3}, Case{false, 3}}) {
        while (int(tabs.portfolio->numberOfPowerPlants()) < c.plants) {
            // The count before adding is the index of the new plant, so with one plant present the
            // next is index 1, named Plant1.
            const unsigned int k = tabs.portfolio->numberOfPowerPlants();
            tabs.portfolio->powerAdded();
            tabs.portfolio->setPowerPlantName(k, "Plant" + QString::number(k));
        }
        const velorinCompositionRecord &record = build(c.writing);
        const RecordView view(record);

        const int n = c.plants;
        const int w = c.writing ? 1 : 0;
        // Writing adds four nodes, a file name and a writer both at the root and in the time loop,
        // and a plant adds five. One plant with writing gives 109 + 4 + 5 = 118; three plants
        // without it give 109 + 15 = 124.
        EXPECT_EQ(record.compositionNodes().size(), 109 + 4 * w + 5 * n) << c.writing << " " << n;
        // The maximum number of time steps, not imposed, links nothing; with
        // no writer, the slices and their grid go to the time condition too.
        EXPECT_EQ(view.edgeCount(), 199 + 9 * w + 5 * n + (1 - w)) << c.writing << " " << n;
        EXPECT_EQ(view.titles(timeLoop + "Conditional").size(), 1);
        // Eight nodes of the time step itself, the policy loop and its two start values make
        // eleven; writing adds the file name and the writer.
        EXPECT_EQ(view.titles(timeLoop + "Body").size(), 11 + 2 * w);
        EXPECT_EQ(view.titles(policyLoop + "Conditional").size(), 6);
        EXPECT_EQ(view.titles(policyLoop + "Body").size(), 9);
        EXPECT_EQ(view.edges(timeLoop + "Conditional").size(), 3);
        // With writing this is 43 edges, without it 40: the writer's five inputs go and two edges
        // to the time condition come. Over the record the gap is 8, since the root writer has five
        // inputs as well: 10 - 2.
        EXPECT_EQ(view.edges(timeLoop + "Body").size(), 30 + 5 * w + 2 + 6 + 2 * (1 - w));
        EXPECT_EQ(view.edges(policyLoop + "Conditional").size(), 11);
        EXPECT_EQ(view.edges(policyLoop + "Body").size(), 32);
        expectEdgesJoinExistingIds(record);
    }
}

TEST_F(HJBComposition, LoopIdsAndPositions)
{
    const RecordView view(build(true));
    // The fifteen set-up nodes follow the HJB data, the schemes follow them,
    // then the time loop draws its ids.
    const int last = view.field("allowedSize", 0).toInt();
    const char *setUp[] = {"hjbStructuredGridReset", "hjbStructuredGridBuilderEmission", "hjbStructuredGridBuilder",
                           "U", "A", "F", "gridIndexesInside", "insideFlag", "gridIndexesAllBoundaries",
                           "allBoundariesFlag", "hjbInitialConditions", "hjbBoundaryConditions",
                           "hjbTimeStepCalculation", "hjbInitialValueFunctionSurfaceName",
                           "HJBInitialValueFunctionSurface", "hjbDiscreteSchemegridIndexesInsideInitialization",
                           "hjbDiscreteSchemegridIndexesAllBoundariesInitialization"};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(view.field(setUp[i], 0).toInt(), last + 1 + i) << setUp[i];
    // The seventeen nodes above use last + 1 to last + 17. The loop then draws its Body id, its
    // Conditional id and its own, in that order, and its first node comes five after the Body id,
    // just as in the policy loop.
    const int loopBody = last + 18;
    EXPECT_EQ(view.field(timeLoop, 9).toInt(), loopBody);
    EXPECT_EQ(view.field(timeLoop, 8).toInt(), loopBody + 1);
    EXPECT_EQ(view.field(timeLoop, 0).toInt(), loopBody + 2);
    EXPECT_EQ(view.field("iterationTime", 0).toInt(), loopBody + 5);
    // The first four Body inputs, Iteration, A, F and U, are also the outputs and change from step
    // to step. The starred ones are handed in only. TimeLoopWiring checks its sources against this
    // order, so a label moved here must be moved there.
    EXPECT_EQ(view.field(timeLoop, 3),
              "Iteration,NumberOfTimeSteps* Iteration,A,F,U,ThetaDt*,(1-Theta)Dt*,Grid*,Data*,BoundaryConditions*,"
              "Tolerance*,NumberOfPolicyIterations*,PlotTimeCondition*,AllowedSize*,ElasticityOfTheUtilityFunction*,"
              "NumberOfTimeSteps*,gridIndexesInside*,gridIndexesAllBoundaries* Iteration,A,F,U");

    const QByteArray tb = (timeLoop + "Body").toLatin1();
    const QByteArray tc = (timeLoop + "Conditional").toLatin1();
    // The table samples the root, the time loop's condition and its body. The Initialization
    // schemes show the offsets seen above: 400 apart in x and at y 420.
    expectPlaced(view, {
        {"hjbStructuredGridReset", "root", "velorinStructuredGridReset", "", "1000", "600"},
        {"A", "root", "velorinSparseMatrixBuilder", "", "1800", "500"},
        {"hjbInitialConditions", "root", "velorinHJBAbstractInitialConditions",
         "velorinHJB2DInitialConditionsExpUtility", "2200", "750"},
        {"hjbBoundaryConditions", "root", "velorinHJBAbstractBoundaryConditions",
         "velorinHJB2DNeumannBoundaryConditions", "2200", "1150"},
        {"hjbTimeStepCalculation", "root", "velorinHJBAbstractTimeStepCalculation", "velorinHJB2DTimeStepCalculation",
         "2800", "-50"},
        {"hjbInitialValueFunctionSurfaceName", "root", "string", "HJBInitialValueFunctionSurface", "2200", "900"},
        {"hjbDiscreteSchemegridIndexesInsideInitialization", "root", "velorinHJBAbstractDiscreteScheme",
         "velorinHJB2DDiscreteSchemePosCenter", "3000", "420"},
        {"hjbDiscreteSchemegridIndexesAllBoundariesInitialization", "root", "velorinHJBAbstractDiscreteScheme",
         "velorinHJB2DDiscreteSchemePosBoundaryNeumann", "3400", "420"},
        {"iterationTime", "root", "integer", "0", "3900", "300"},
        {"Theta*dT", "root", "mult", "", "3800", "400"},
        {"(1-Theta)*dT", "root", "minus", "", "3900", "500"},
        {"hjbValueFunctionFileInit", "root", "string", "/tmp/velorinHJBDocument.hjb", "3600", "0"},
        {"hjbWriteValueFunctionInit", "root", "velorinHJBWriteValueFunction", "", "3800", "0"},
        {"iterationTimeLowerSize", tc, "lt", "", "4350", "250"},
        {"incrIterationTime", tb, "incr", "", "4225", "400"},
        {"A*U*Theta*dT+U+F*Theta*dT", tb, "velorinHJBVectorBuilderRHS", "", "4225", "500"},
        {"hjbValueFunctionFile", tb, "string", "/tmp/velorinHJBDocument.hjb", "5400", "400"},
        {"hjbWriteValueFunction", tb, "velorinHJBWriteValueFunction", "", "5600", "400"},
        {"hjbValueFunctionSurfaceTimeCondition", tb, "velorinPlotTimeCondition", "", "5600", "400"},
        {"hjbValueFunctionSurfaceName", tb, "string", "HJBValueFunctionSurface", "5400", "400"},
        {"HJBValueFunctionSurface", tb, "velorinPlot3DView", "", "6200", "400"},
        {"hjbIndifferencePrice", tb, "velorinHJBAbstractIndifferencePrice", "velorinHJBIndifferencePriceLinearInterpol",
         "6200", "1050"},
        {"hjbIndifferencePriceSurfaceName", tb, "string", "HJBIndifferencePriceSurface", "6200", "950"},
        {"HJBIndifferencePriceSurface", tb, "velorinPlot3DView", "", "6400", "750"},
    });
    // Fields 4 to 7 hold the loop's position followed by the two numbers that the inner positions
    // are laid out in; for the policy loop they match those of the test that builds it alone,
    // which is why F_reset lands on the same fraction.
    EXPECT_EQ(view.node(timeLoop).mid(4, 4), QStringList({"4100", "200", "2500", "1100"}));
    EXPECT_EQ(view.node(policyLoop).mid(1, 1), QStringList({timeLoop + "Body"}));
    EXPECT_EQ(view.node(policyLoop).mid(4, 4), QStringList({"4500", "600", "1600", "600"}));
    EXPECT_EQ(view.field("F_reset", 4), "4544.44");
}

TEST_F(HJBComposition, WritingOffDropsTheWritersAndShiftsIds)
{
    const RecordView on(build(true));
    // The view reads the live record, which the second build replaces, so the ids have to be
    // copied out now.
    QMap<QString, int> idsOn;
    for (const QString &title : {QString("hjbValueFunctionSurfaceTimeCondition"), QString("hjbValueFunctionSurfaceName"),
                                 QString("HJBValueFunctionSurface"), policyLoop})
        idsOn[title] = on.field(title, 0).toInt();
    const RecordView off(build(false));
    for (const char *title : {"hjbValueFunctionFileInit", "hjbWriteValueFunctionInit", "hjbValueFunctionFile",
                              "hjbWriteValueFunction"})
        EXPECT_TRUE(off.node(title).isEmpty()) << title;
    // Both root writers and both loop writers draw their ids before these nodes do, so leaving
    // them out moves each of these ids down by exactly 4.
    for (auto it = idsOn.constBegin(); it != idsOn.constEnd(); ++it)
        EXPECT_EQ(off.field(it.key(), 0).toInt(), it.value() - 4) << it.key().toStdString();
}

TEST_F(HJBComposition, WritersGetTimeZeroThenTheNextStep)
{
    const RecordView view(build(true));
    const QString body = timeLoop + "Body";
    const QString bodyBlock = view.field(timeLoop, 9);
    const QString policyBody = view.field(policyLoop, 9);
    const QString init = view.field("hjbWriteValueFunctionInit", 0);
    const QString writer = view.field("hjbWriteValueFunction", 0);
    auto id_ = [&](const char *title) { return view.field(title, 0); };
    // Writer ports are 0 file name, 1 grid, 2 value function, 3 step number and 4 number of steps.
    // The root writer gets the initial conditions with step number 0, the constant held by
    // iterationTime. Output 1 of the time step calculation is the number of steps.
    const QList<RecordEdge> initInputs[] = {
        {edge(id_("hjbValueFunctionFileInit"), 0, init, 0)}, {edge(id_("hjbStructuredGridBuilder"), 0, init, 1)},
        {edge(id_("hjbInitialConditions"), 0, init, 2)},     {edge(id_("iterationTime"), 0, init, 3)},
        {edge(id_("hjbTimeStepCalculation"), 1, init, 4)},
    };
    // Within the loop the step number comes after the increment, so the first turn writes 1 and
    // not 0 again, which would repeat the root writer's number. The value function is U as it
    // leaves the policy loop, output 4 of that loop's Body block, seen from outside and so of type
    // "output".
    const QList<RecordEdge> stepInputs[] = {
        {edge(id_("hjbValueFunctionFile"), 0, writer, 0)}, {edge(bodyBlock, 6, writer, 1, "input", "input")},
        {edge(policyBody, 4, writer, 2)},                   {edge(id_("incrIterationTime"), 0, writer, 3)},
        {edge(bodyBlock, 14, writer, 4, "input", "input")},
    };
    for (int port = 0; port < 5; ++port) {
        EXPECT_EQ(view.edgesInto(root, init, port), initInputs[port]) << port;
        EXPECT_EQ(view.edgesInto(body, writer, port), stepInputs[port]) << port;
    }
}

TEST_F(HJBComposition, TimeLoopWiring)
{
    const RecordView view(build(false));
    auto id_ = [&](const QString &title) { return view.field(title, 0); };
    const QString body = timeLoop + "Body";
    const QString bodyBlock = view.field(timeLoop, 9);
    const QString condBlock = view.field(timeLoop, 8);
    const QString policyBody = view.field(policyLoop, 9);
    const QString policyCond = view.field(policyLoop, 8);
    const QString rhs = id_("A*U*Theta*dT+U+F*Theta*dT");

    // First-turn values of the Body inputs, in port order.
    const QStringList sources = {"iterationTime", "hjbDiscreteSchemegridIndexesInsideInitialization",
                                 "hjbDiscreteSchemegridIndexesInsideInitialization", "hjbInitialConditions",
                                 "Theta*dT", "(1-Theta)*dT", "hjbStructuredGridBuilder", "data",
                                 "hjbBoundaryConditions", "tolerance", "numberOfPolicyIterations",
                                 "viewRefreshTimeStep", "allowedSize", "elasticityOfTheUtilityFunction",
                                 "hjbTimeStepCalculation", "gridIndexesInside", "gridIndexesAllBoundaries"};
    // Output port of each source above. Only two are not 0: F is the scheme's output 1, beside A
    // at output 0, and the number of steps is output 1 of the time step calculation. The starting
    // A and F are expected from the interior scheme, not from the boundary one.
    const int ports[] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    for (int port = 0; port < sources.size(); ++port)
        EXPECT_EQ(view.edgesInto(root, bodyBlock, port),
                  QList<RecordEdge>({edge(id_(sources.at(port)), ports[port], bodyBlock, port)}))
            << port;
    // The condition needs the number of steps as its own input 1, apart from Body input 14,
    // because the two blocks do not share ports.
    EXPECT_EQ(view.edgesInto(root, condBlock, 1),
              QList<RecordEdge>({edge(id_("hjbTimeStepCalculation"), 1, condBlock, 1)}));
    EXPECT_EQ(view.edgesInto(root, id_("Theta*dT"), 1),
              QList<RecordEdge>({edge(id_("hjbTimeStepCalculation"), 0, id_("Theta*dT"), 1)}));
    // The product is subtracted at port 1 of a minus node, which gives dT - Theta*dT =
    // (1-Theta)*dT. With Theta 0.5 both parts are half a step; with Theta 0 the explicit part
    // vanishes.
    EXPECT_EQ(view.edgesInto(root, id_("(1-Theta)*dT"), 1),
              QList<RecordEdge>({edge(id_("Theta*dT"), 0, id_("(1-Theta)*dT"), 1)}));
    // The loop runs while Iteration is below the number of steps. Iteration starts at 0, so with 3
    // steps it turns at 0, 1 and 2.
    EXPECT_EQ(view.edges(timeLoop + "Conditional"),
              QList<RecordEdge>({edge(condBlock, 0, id_("iterationTimeLowerSize"), 0, "input", "input"),
                                 edge(condBlock, 1, id_("iterationTimeLowerSize"), 1, "input", "input"),
                                 edge(id_("iterationTimeLowerSize"), 0, condBlock, 0, "output", "output")}));

    // The explicit part, the nested loop and what returns from it.
    EXPECT_EQ(view.edgesInto(body, rhs, 0), QList<RecordEdge>({edge(bodyBlock, 1, rhs, 0, "input", "input")}));
    // The builder's port order differs from the block's: it takes A, U, Theta*dT, F, while the
    // block holds A, F, U at 1 to 3. U therefore comes from input 3 and F from input 2.
    EXPECT_EQ(view.edgesInto(body, rhs, 1), QList<RecordEdge>({edge(bodyBlock, 3, rhs, 1, "input", "input")}));
    EXPECT_EQ(view.edgesInto(body, rhs, 2), QList<RecordEdge>({edge(bodyBlock, 4, rhs, 2, "input", "input")}));
    EXPECT_EQ(view.edgesInto(body, rhs, 3), QList<RecordEdge>({edge(bodyBlock, 2, rhs, 3, "input", "input")}));
    // The explicit part is computed once per time step, outside the policy loop, and enters it as
    // B, which the passes do not change.
    EXPECT_EQ(view.edgesInto(body, policyBody, 5), QList<RecordEdge>({edge(rhs, 0, policyBody, 5)}));
    // The index sets close both label lists, so Body inputs 15 and 16 of the time loop become 10
    // and 11 of the policy loop.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(view.edgesInto(body, policyBody, 10 + k),
                  QList<RecordEdge>({edge(bodyBlock, 15 + k, policyBody, 10 + k, "input", "input")}));
    // Tolerance and the pass limit go to the policy loop's Conditional block, because only the
    // stop test uses them.
    EXPECT_EQ(view.edgesInto(body, policyCond, 2), QList<RecordEdge>({edge(bodyBlock, 9, policyCond, 2, "input", "input")}));
    EXPECT_EQ(view.edgesInto(body, policyCond, 3), QList<RecordEdge>({edge(bodyBlock, 10, policyCond, 3, "input", "input")}));
    // The policy loop returns one value more ahead of A, F and U, the stop criterion, so its
    // outputs 2 to 4 become the time loop's outputs 1 to 3.
    for (int port = 1; port <= 3; ++port)
        EXPECT_EQ(view.edgesInto(body, bodyBlock, port),
                  QList<RecordEdge>({edge(policyBody, port + 1, bodyBlock, port, "output", "output")}));
    EXPECT_EQ(view.edgesInto(body, id_("HJBValueFunctionSurface"), 4),
              QList<RecordEdge>({edge(policyBody, 4, id_("HJBValueFunctionSurface"), 4)}));
    // The price is computed from the surface node's output and not from U directly, so it depends
    // on that node being there.
    EXPECT_EQ(view.edgesInto(body, id_("hjbIndifferencePrice"), 0),
              QList<RecordEdge>({edge(id_("HJBValueFunctionSurface"), 0, id_("hjbIndifferencePrice"), 0)}));
    EXPECT_EQ(view.edgesInto(body, id_("hjbIndifferencePrice"), 1),
              QList<RecordEdge>({edge(bodyBlock, 12, id_("hjbIndifferencePrice"), 1, "input", "input")}));
    EXPECT_EQ(view.edgesInto(body, id_("hjbIndifferencePrice"), 2),
              QList<RecordEdge>({edge(bodyBlock, 13, id_("hjbIndifferencePrice"), 2, "input", "input")}));
    // The time condition made for the value function surface also drives the price surface, so
    // both are shown at the same steps.
    EXPECT_EQ(view.edgesInto(body, id_("HJBIndifferencePriceSurface"), 10),
              QList<RecordEdge>({edge(id_("hjbValueFunctionSurfaceTimeCondition"), 0, id_("HJBIndifferencePriceSurface"), 10)}));
    // With no writer, the time condition watches each slice's range.
    const QString timeCondition = id_("hjbValueFunctionSurfaceTimeCondition");
    EXPECT_EQ(view.edgesInto(body, timeCondition, 3), QList<RecordEdge>({edge(policyBody, 4, timeCondition, 3)}));
    // This build changes the record that view reads and shifts the ids by 4, so the time condition
    // is looked up again rather than taken from the string above.
    const RecordView writing(build(true));
    EXPECT_EQ(writing.edgesInto(body, writing.field("hjbValueFunctionSurfaceTimeCondition", 0), 3),
              QList<RecordEdge>());
}

TEST_F(HJBComposition, InitializationSchemesChain)
{
    const RecordView view(build(true));
    auto id_ = [&](const QString &title) { return view.field(title, 0); };
    const QString s1 = id_("hjbDiscreteSchemegridIndexesInsideInitialization");
    const QString s2 = id_("hjbDiscreteSchemegridIndexesAllBoundariesInitialization");
    // The chain has the same shape as in the policy loop, but it starts from the root's A and F
    // with no reset node between.
    EXPECT_EQ(view.edgesInto(root, s1, 0), QList<RecordEdge>({edge(id_("A"), 0, s1, 0)}));
    EXPECT_EQ(view.edgesInto(root, s1, 1), QList<RecordEdge>({edge(id_("F"), 0, s1, 1)}));
    EXPECT_TRUE(view.edgesInto(root, s1, 6).isEmpty());
    EXPECT_EQ(view.edgesInto(root, s2, 0), QList<RecordEdge>({edge(s1, 0, s2, 0)}));
    EXPECT_EQ(view.edgesInto(root, s2, 1), QList<RecordEdge>({edge(s1, 1, s2, 1)}));
    EXPECT_EQ(view.edgesInto(root, s2, 6), QList<RecordEdge>({edge(id_("hjbBoundaryConditions"), 0, s2, 6)}));
    for (const QString &s : {s1, s2}) {
        // Only the presence of a single grid edge is checked here, not its source.
        EXPECT_EQ(view.edgesInto(root, s, 2).size(), 1);
        EXPECT_EQ(view.edgesInto(root, s, 4), QList<RecordEdge>({edge(id_("data"), 0, s, 4)}));
        // Both schemes are built on the value function at time zero, which the initial conditions
        // node gives.
        EXPECT_EQ(view.edgesInto(root, s, 5), QList<RecordEdge>({edge(id_("hjbInitialConditions"), 0, s, 5)}));
    }
    EXPECT_EQ(view.edgesInto(root, s1, 3), QList<RecordEdge>({edge(id_("gridIndexesInside"), 0, s1, 3)}));
    EXPECT_EQ(view.edgesInto(root, s2, 3), QList<RecordEdge>({edge(id_("gridIndexesAllBoundaries"), 0, s2, 3)}));
    // The boundary scheme's outputs feed nothing at the root. The time loop takes its first A and
    // F from the interior scheme, as TimeLoopWiring checks.
    for (int port = 0; port < 2; ++port)
        EXPECT_TRUE(view.edgesFrom(root, s2, port).isEmpty());
    // Every input but the maximum number of time steps, which caps the
    // steps only when imposed.
    for (int port = 0; port <= 10; ++port)
        EXPECT_EQ(view.edgesInto(root, id_("hjbTimeStepCalculation"), port).size(), port == 7 ? 0 : 1) << port;
    // The reset node's port 0 is expected to stay without an edge.
    EXPECT_TRUE(view.edgesInto(root, id_("hjbStructuredGridReset"), 0).isEmpty());
    EXPECT_EQ(view.edgesInto(root, id_("hjbBoundaryConditions"), 0),
              QList<RecordEdge>({edge(id_("hjbRunHours"), 0, id_("hjbBoundaryConditions"), 0)}));
    EXPECT_EQ(view.edgesInto(root, id_("HJBInitialValueFunctionSurface"), 11),
              QList<RecordEdge>({edge(id_("hjbInitialValueFunctionSurfaceName"), 0, id_("HJBInitialValueFunctionSurface"), 11)}));
}

TEST_F(HJBComposition, ImposedMaximumCapsTheTimeSteps)
{
    // As with the write setting, index 0 means yes. This is the one case where port 7 of the time
    // step calculation is fed; the chain test above expects it empty under the tab's default.
    tabs.hjb->setNumberOfTimeStepsImposed(0);
    const RecordView view(build(true));
    auto id_ = [&](const QString &title) { return view.field(title, 0); };
    EXPECT_EQ(view.edgesInto("root", id_("hjbTimeStepCalculation"), 7),
              QList<RecordEdge>({edge(id_("maximumNumberOfTimeSteps"), 0, id_("hjbTimeStepCalculation"), 7)}));
}

TEST_F(HJBComposition, DocumentNestsThePolicyLoopInTheTimeLoop)
{
    const velorinCompositionRecord &record = build(true);
    const QDomElement document = parsedDocument(record);
    ASSERT_FALSE(document.isNull());
    // Every node of the record is written once.
    EXPECT_EQ(document.elementsByTagName("node").size(), record.compositionNodes().size());
    // elementsByTagName searches all levels, so these counts hold only if nodes and edges inside
    // the loops are written out too, and none of them twice.
    EXPECT_EQ(document.elementsByTagName("edge").size(), record.compositionEdges().size());

    const QDomElement time = documentNode(document, timeLoop);
    ASSERT_FALSE(time.isNull());
    EXPECT_EQ(time.parentNode().toElement().tagName(), "jnx");
    // Starred names keep their star in the document, since the label is written exactly as it
    // stands in the record.
    EXPECT_EQ(blockPortLabels(time, "Conditional", "input"), QStringList({"Iteration", "NumberOfTimeSteps*"}));
    const QStringList timeInputs = blockPortLabels(time, "Body", "input");
    ASSERT_EQ(timeInputs.size(), 17);
    // The last three inputs, ports 14 to 16, fix the end of the list, where the index sets follow
    // the fixed ports.
    EXPECT_EQ(timeInputs.mid(14), QStringList({"NumberOfTimeSteps*", "gridIndexesInside*", "gridIndexesAllBoundaries*"}));
    EXPECT_EQ(blockPortLabels(time, "Body", "output"), QStringList({"Iteration", "A", "F", "U"}));

    // The search starts at the time loop's element, so finding the policy loop already shows that
    // it is nested. The parent's title then shows that it lies in the Body and not in the
    // Conditional block.
    const QDomElement policy = documentNode(time, policyLoop);
    ASSERT_FALSE(policy.isNull());
    EXPECT_EQ(policy.parentNode().toElement().attribute("title"), "Body");
    EXPECT_EQ(blockPortLabels(policy, "Conditional", "input"),
              QStringList({"Iteration", "StopCriterium", "Tolerance*", "NumberOfPolicyIterations*"}));
    EXPECT_EQ(blockPortLabels(policy, "Body", "input").size(), 12);
    EXPECT_EQ(blockPortLabels(policy, "Body", "output"), QStringList({"Iteration", "StopCriterium", "A", "F", "U"}));
    // The fractional position must reach the document as it is, not cut to a whole number.
    EXPECT_EQ(documentNode(policy, "F_reset").attribute("x"), "4544.44");
    // The root nodes that are made between the loop and its blocks stay beside it.
    for (const char *title : {"iterationTime", "Theta*dT", "(1-Theta)*dT", "hjbWriteValueFunctionInit"})
        EXPECT_EQ(documentNode(document, title).parentNode().toElement().tagName(), "jnx") << title;
}

TEST_F(HJBComposition, TwoBuildsGiveTheSameRecord)
{
    build(true);
    // Copies, not references: the next build works on the same composer and would otherwise change
    // both sides of the comparison.
    const QHash<QString, QStringList> nodes = tabs.record().compositionNodes();
    const QMultiHash<QString, QStringList> edges = tabs.record().compositionEdges();
    const QString document = tabs.record().document();
    build(true);
    EXPECT_EQ(tabs.record().compositionNodes(), nodes);
    // Equal text also means equal order of writing, so the document does not depend on what an
    // earlier build left behind, such as an id counter that was not set back. Edges are compared
    // by number only, as the text already covers them.
    EXPECT_EQ(tabs.record().document(), document);
    EXPECT_EQ(tabs.record().compositionEdges().size(), edges.size());
}

TEST(velorinComposerTabHJBIndifference, CompositionFromTheValueFunctionSurface)
{
    HJBTabs tabs;
    tabs.portfolio->setUtility(0.123456789);
    tabs.hjb->setAllowedSize(5);
    // The data must be there before the build, because a surface without data gets no node at all,
    // as the next test shows.
    feedSurface(tabs.hjb.get(), "HJBValueFunctionSurface");
    const RecordView view(tabs.build(velorinComposerTab::HJBIndifferencePriceComposition));
    // The HJB data ends with allowedSize at id 19 and the elasticity takes 20. The fed surface
    // brings seven nodes, ids 21 to 27, so the price starts at 28.
    const QStringList expectedIds = {"20", "28", "29", "30"};
    const QStringList titles = {"elasticityOfTheUtilityFunction", "hjbIndifferencePrice",
                                "hjbIndifferencePriceSurfaceName", "HJBIndifferencePriceSurface"};
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(view.field(titles.at(i), 0), expectedIds.at(i)) << titles.at(i).toStdString();
    EXPECT_EQ(view.field("allowedSize", 0), "19");
    expectPlaced(view, {
        {"elasticityOfTheUtilityFunction", "root", "real", "0.123457", "1600", "200"},
        {"hjbIndifferencePrice", "root", "velorinHJBAbstractIndifferencePrice",
         "velorinHJBIndifferencePriceLinearInterpol", "2600", "600"},
        {"hjbIndifferencePriceSurfaceName", "root", "string", "HJBIndifferencePriceSurface", "2600", "500"},
        {"HJBIndifferencePriceSurface", "root", "velorinPlot3DView", "", "2800", "300"},
    });
    EXPECT_EQ(view.field("HJBValueFunctionSurface", 2), "velorinPlot3DView");
    auto id_ = [&](const char *title) { return view.field(title, 0); };
    const QString price = id_("hjbIndifferencePrice");
    const QString surface = id_("HJBIndifferencePriceSurface");
    // The price gives three outputs, which go to the surface's ports 2, 3 and 4. The other edges
    // bring the price its inputs and the surface its name.
    const QList<RecordEdge> expected = {
        edge(id_("HJBValueFunctionSurface"), 0, price, 0), edge(id_("allowedSize"), 0, price, 1),
        edge(id_("elasticityOfTheUtilityFunction"), 0, price, 2), edge(price, 0, surface, 2),
        edge(price, 1, surface, 3), edge(price, 2, surface, 4),
        edge(id_("hjbIndifferencePriceSurfaceName"), 0, surface, 11)};
    // The list comparison demands exactly one edge per port, so a second source for the same input
    // fails as well.
    for (const RecordEdge &e : expected)
        EXPECT_EQ(view.edgesInto(root, e.destination, e.destinationPort), QList<RecordEdge>({e}))
            << e.destination.toStdString() << ":" << e.destinationPort;
    // No edge into the surface's Time: shown on every run.
    EXPECT_TRUE(view.edgesInto(root, surface, 10).isEmpty());
    expectEdgesJoinExistingIds(tabs.record());
    // The portfolio data nodes are not part of it.
    EXPECT_TRUE(view.node("data").isEmpty());
}

TEST(velorinComposerTabHJBIndifference, EmptySurfaceLeavesTheViewInputUnlinked)
{
    HJBTabs tabs;
    const RecordView view(tabs.build(velorinComposerTab::HJBIndifferencePriceComposition));
    EXPECT_TRUE(view.node("HJBValueFunctionSurface").isEmpty());
    EXPECT_TRUE(view.edgesInto(root, view.field("hjbIndifferencePrice", 0), 0).isEmpty());
    // Without the surface's seven nodes the price follows the elasticity directly: 28 - 7 = 21.
    EXPECT_EQ(view.field("hjbIndifferencePrice", 0), "21");
    expectEdgesJoinExistingIds(tabs.record());
}

TEST(velorinComposerTabHJBIsolines, ChainAxesAndSurface)
{
    // The edge count is written as chain plus surface. With n values the first part is 12 + 3 * n,
    // so 15, 18 and 21 for one, two and three, and a surface with data adds 6 of its own.
    struct Case
    {
        const char *values;
        const char *graph;
        int xAxis;
        int yAxis;
        bool surfaceData;
        int edges;
        const char *surface;
        const char *titleX;
        const char *titleY;
    };
    // Axis 0 is the emission and 1 the spot price. Axis 2 is the plotted quantity, so its title
    // depends on the graph: Price for the indifference price, Value function for the other.
    const Case cases[] = {
        {"5", "Value function", 1, 0, true, 15 + 6, "HJBValueFunctionSurface", "Spot", "Emission"},
        {"1 2 3", "Indifference price", 0, 2, true, 21 + 6, "HJBIndifferencePriceSurface", "Emission", "Price"},
        {"1 2 3", "Value function", 2, 1, true, 21 + 6, "HJBValueFunctionSurface", "Value function", "Spot"},
        // No surface data: the edge from the surface is left out.
        {"1 2", "Indifference price", 0, 1, false, 18 - 1, "HJBIndifferencePriceSurface", "Emission", "Spot"},
        // Only blanks: the edges that name the missing chain are left out.
        {"  ", "Value function", 0, 1, true, 11 + 6, "HJBValueFunctionSurface", "Emission", "Spot"},
    };
    for (const Case &c : cases) {
        HJBTabs tabs;
        tabs.hjb->setIsolinesZvalues(c.values);
        tabs.hjb->setIsolinesGraph(c.graph);
        tabs.hjb->setIsolinesXaxis(c.xAxis);
        tabs.hjb->setIsolinesYaxis(c.yAxis);
        if (c.surfaceData)
            feedSurface(tabs.hjb.get(), c.surface);
        const velorinCompositionRecord &record = tabs.build(velorinComposerTab::HJBIsolinesComposition);
        const RecordView view(record);
        // Split in the same way as the composer is expected to do, so n is 0 for the case of
        // blanks only.
        const int n = QString(c.values).split(' ', Qt::SkipEmptyParts).size();
        // The surface's graphs data: file, four titles, name and view node.
        const int graphs = c.surfaceData ? 7 : 0;
        EXPECT_EQ(view.edgeCount(), c.edges) << c.values << " " << c.graph;
        // Twenty HJB data nodes, five fixed and three per value for the isolines, the surface's
        // nodes and six for the plot. The first case gives 20 + 5 + 3 + 7 + 6 = 41.
        EXPECT_EQ(record.compositionNodes().size(), 20 + 5 + 3 * n + graphs + 6) << c.values;
        EXPECT_EQ(view.field("HJBIsolinesTitleX", 3), c.titleX) << c.graph;
        EXPECT_EQ(view.field("HJBIsolinesTitleY", 3), c.titleY) << c.graph;
        EXPECT_EQ(view.field("HJBIsolinesName", 3), "HJBIsolines");
        const QString isolines = view.field("HJBIsolinesPlot3D", 0);
        // The set node that ends the chain holds the complete array, so the isolines must take
        // that one: hjbIsoValuesSet2 for three values. The 0 for n = 0 only keeps the title well
        // formed; the check below is then skipped.
        const QString last = "hjbIsoValuesSet" + QString::number(n >= 2 ? n - 1 : 0);
        if (n > 0) {
            EXPECT_EQ(view.edgesInto(root, isolines, 3), QList<RecordEdge>({edge(view.field(last, 0), 0, isolines, 3)}));
        }
        // Without data the surface has no node and so no id. The edge is left out rather than
        // drawn from an empty id, which the check at the end of the loop would reject.
        const QList<RecordEdge> fromSurface = view.edgesInto(root, isolines, 0);
        if (c.surfaceData) {
            EXPECT_EQ(fromSurface, QList<RecordEdge>({edge(view.field(c.surface, 0), 0, isolines, 0)}));
        } else {
            EXPECT_TRUE(fromSurface.isEmpty());
        }
        expectEdgesJoinExistingIds(record);
    }
}

TEST(velorinComposerTabHJBIsolines, PositionsWithThreeValues)
{
    HJBTabs tabs;
    tabs.hjb->setIsolinesZvalues("10 20 30");
    tabs.hjb->setIsolinesGraph("Value function");
    // The surface fed must be the one that the graph setting names; the other one would leave the
    // isolines without a source.
    feedSurface(tabs.hjb.get(), "HJBValueFunctionSurface");
    const RecordView view(tabs.build(velorinComposerTab::HJBIsolinesComposition));
    expectPlaced(view, {
        {"HJBIsolinesPlot3D", "root", "velorinPlot3DIsolines", "", "0", "850"},
        {"HJBIsolinesPlot3DCurves", "root", "velorinPlotCurves", "", "0", "900"},
        {"HJBIsolinesName", "root", "string", "HJBIsolines", "500", "0"},
        {"HJBIsolines", "root", "velorinPlotView", "", "700", "0"},
    });
    auto id_ = [&](const QString &title) { return view.field(title, 0); };
    // Three values have two inner links, 0 to 1 and 1 to 2. The link from the array to the first
    // set node is checked after the loop.
    for (int i = 0; i < 2; ++i) {
        const QString a = "hjbIsoValuesSet" + QString::number(i);
        const QString b = "hjbIsoValuesSet" + QString::number(i + 1);
        EXPECT_EQ(view.edgesInto(root, id_(b), 0), QList<RecordEdge>({edge(id_(a), 0, id_(b), 0)}));
    }
    EXPECT_EQ(view.edgesInto(root, id_("hjbIsoValuesSet0"), 0),
              QList<RecordEdge>({edge(id_("hjbIsoValues"), 0, id_("hjbIsoValuesSet0"), 0)}));
    const QString plot = id_("HJBIsolines");
    const QString curves = id_("HJBIsolinesPlot3DCurves");
    // The isolines reach the plot through the curves node: three outputs go to its inputs 3 to 5,
    // and its one output goes to input 4 of the plot.
    EXPECT_EQ(view.edgesInto(root, plot, 4), QList<RecordEdge>({edge(curves, 0, plot, 4)}));
    for (int port = 0; port < 3; ++port)
        EXPECT_EQ(view.edgesInto(root, curves, 3 + port),
                  QList<RecordEdge>({edge(id_("HJBIsolinesPlot3D"), port, curves, 3 + port)}));
}
