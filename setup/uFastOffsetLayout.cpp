// The fast calibration window's controls: six reading groups above, and along the bottom the
// tolerance bands, the choice of the deviations to write, the typed deviations, the offsets
// read from the logger and the action buttons. Layouts place them, so the Chinese texts keep
// their room at any font the machine supplies.
#include "uFastOffset.h"

#include "uCharFilter.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Tag of the reference edits (the ones "保存设置" fills with "0" when empty).
constexpr int kReferenceTag = 10;

QString U(const char *text)
{
    return QString::fromUtf8(text);
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, int width = 50)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(width);
    return edit;
}

// The offset and deviation edits take digits, "-", "." and the user's decimal mark only. A
// typed character of any other kind is dropped; pasted text holding one is refused whole, so
// "0;3" never turns into "03".
void FilterOffsetChars(QLineEdit *edit)
{
    FilterChars(edit, OffsetChars());
}

QLabel *MakeLabel(QWidget *parent, const char *text)
{
    auto *label = new QLabel(U(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A group box with three labelled offset edits named `names`: temperature, humidity and
// pressure, one a row, in the box's grid.
QGroupBox *OffsetBox(QWidget *parent, const QString &title, const char *name, const std::array<const char *, 3> &names,
                     std::array<QLineEdit **, 3> edits)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(box);
    const char *const texts[3] = {"温度偏差", "湿度偏差", "气压偏差"};
    for (size_t r = 0; r < 3; ++r) {
        *edits[r] = MakeEdit(box, names[r]);
        FilterOffsetChars(*edits[r]);
        grid->addWidget(MakeLabel(box, texts[r]), static_cast<int>(r), 0);
        grid->addWidget(*edits[r], static_cast<int>(r), 1);
    }
    return box;
}

QString Numbered(const char *name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

} // namespace

QGroupBox *TfastOffsetFrm::CreateGroup(int n)
{
    TGroup &g = Groups[static_cast<size_t>(n - 1)];
    g.grp = new QGroupBox(U("组") + QString::number(n), this);
    g.grp->setObjectName(Numbered("grp", n));
    auto *grid = new QGridLayout(g.grp);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    g.dtpStdTimeg = new QDateTimeEdit(g.grp);
    g.dtpStdTimeg->setObjectName(Numbered("dtpStdTimeg", n));
    g.dtpStdTimeg->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Calendar values, like the logger's sample times: no zone conversion, no daylight gap.
    g.dtpStdTimeg->setTimeSpec(Qt::UTC);
    g.dtpStdTimeg->setCalendarPopup(true);
    grid->addWidget(MakeLabel(g.grp, "时间："), 0, 0);
    grid->addWidget(g.dtpStdTimeg, 0, 1, 1, 4);

    const auto edit = [&](const char *name) { return MakeEdit(g.grp, Numbered(name, n).toLatin1().constData()); };
    g.edtStdTG = edit("edtStdTG");
    g.edtStdRHg = edit("edtStdRHg");
    g.edtStdHpaG = edit("edtStdHpaG");
    g.edtTestTg = edit("edtTestTg");
    g.edtTestRhg = edit("edtTestRhg");
    g.edtTesthPag = edit("edtTesthPag");
    g.edtPCTg = edit("edtPCTg");
    g.edtPCRhg = edit("edtPCRhg");
    g.edtPCHPag = edit("edtPCHPag");
    for (QLineEdit *e : {g.edtStdTG, g.edtStdRHg, g.edtStdHpaG})
        e->setProperty("tag", kReferenceTag);
    for (QLineEdit *e : {g.edtTestTg, g.edtTestRhg, g.edtTesthPag})
        e->setEnabled(false);
    for (QLineEdit *e : {g.edtPCTg, g.edtPCRhg, g.edtPCHPag}) {
        e->setReadOnly(true);
        FilterOffsetChars(e);
    }

    const auto verdict = [&](const char *name) {
        auto *label = new QLabel(g.grp);
        label->setObjectName(Numbered(name, n));
        ShowNoVerdict(label);
        // Room for the longer verdict, so judging does not shift the group's fields.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("No_Pass")) + 2);
        return label;
    };
    g.lblTg = verdict("lblTg");
    g.lblRhg = verdict("lblRhg");
    g.lblphag = verdict("lblphag");

    struct Row
    {
        const char *std, *test, *dev;
        QLineEdit *stdEdit, *testEdit, *devEdit;
        QLabel *verdict;
    };
    const Row rows[] = {{"标准温度", "测量温度", "温度偏差", g.edtStdTG, g.edtTestTg, g.edtPCTg, g.lblTg},
                        {"标准湿度", "测量湿度", "湿度偏差", g.edtStdRHg, g.edtTestRhg, g.edtPCRhg, g.lblRhg},
                        {"标准气压", "测量气压", "气压偏差", g.edtStdHpaG, g.edtTesthPag, g.edtPCHPag, g.lblphag}};
    int r = 1;
    for (const Row &row : rows) {
        grid->addWidget(MakeLabel(g.grp, row.std), r, 0);
        grid->addWidget(row.stdEdit, r, 1);
        grid->addWidget(MakeLabel(g.grp, row.test), r, 2);
        grid->addWidget(row.testEdit, r, 3);
        grid->addWidget(MakeLabel(g.grp, row.dev), r, 4);
        grid->addWidget(row.devEdit, r, 5);
        grid->addWidget(row.verdict, r, 6);
        ++r;
    }
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    return g.grp;
}

QWidget *TfastOffsetFrm::CreateBottomRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    // Tolerance bands, with their save and clear buttons.
    grp7 = new QGroupBox(U("参数设置"), row);
    grp7->setObjectName(QStringLiteral("grp7"));
    auto *bands = new QGridLayout(grp7);
    edtMinT = MakeEdit(grp7, "edtMinT", 50);
    edtMaxT = MakeEdit(grp7, "edtMaxT", 50);
    edtMinRh = MakeEdit(grp7, "edtMinRh", 50);
    edtMaxRH = MakeEdit(grp7, "edtMaxRH", 50);
    edtMinHpc = MakeEdit(grp7, "edtMinHpc", 50);
    edtmaxHpc = MakeEdit(grp7, "edtmaxHpc", 50);
    const struct
    {
        const char *minText, *maxText;
        QLineEdit *minEdit, *maxEdit;
    } bandRows[] = {{"Min T", "Max T", edtMinT, edtMaxT},
                    {"Min Rh", "Max Rh", edtMinRh, edtMaxRH},
                    {"Min hpa", "Max hpa", edtMinHpc, edtmaxHpc}};
    int r = 0;
    for (const auto &b : bandRows) {
        bands->addWidget(MakeLabel(grp7, b.minText), r, 0);
        bands->addWidget(b.minEdit, r, 1);
        bands->addWidget(MakeLabel(grp7, b.maxText), r, 2);
        bands->addWidget(b.maxEdit, r, 3);
        ++r;
    }
    btnPara = new QPushButton(U("保存设置"), grp7);
    btnPara->setObjectName(QStringLiteral("btnPara"));
    btn2 = new QPushButton(U("清除设置"), grp7);
    btn2->setObjectName(QStringLiteral("btn2"));
    bands->addWidget(btnPara, r, 0, 1, 2);
    bands->addWidget(btn2, r, 2, 1, 2);
    layout->addWidget(grp7);

    // Loading the references, and which deviations the one-key calibration writes.
    auto *choice = new QVBoxLayout;
    btn1 = new QPushButton(U("载入ZR914数据"), row);
    btn1->setObjectName(QStringLiteral("btn1"));
    choice->addWidget(btn1);
    rg1 = new QGroupBox(U("校准组标准"), row);
    rg1->setObjectName(QStringLiteral("rg1"));
    rg1Items = new QButtonGroup(rg1);
    auto *items = new QGridLayout(rg1);
    // Five columns, filled down each column first: two rows hold the seven items.
    const int rows = (GroupCount + 1 + 4) / 5;
    for (int i = 0; i <= GroupCount; ++i) {
        auto *item = new QRadioButton(i < GroupCount ? U("组") + QString::number(i + 1) : U("自定义"), rg1);
        rg1Items->addButton(item, i);
        items->addWidget(item, i % rows, i / rows);
    }
    choice->addWidget(rg1);
    choice->addStretch();
    layout->addLayout(choice);

    // Deviations typed by the operator.
    grp8 =
        OffsetBox(row, U("自定义偏差数据"), "grp8", {"edtPCT", "edtPCRH", "edtPCHPa"}, {&edtPCT, &edtPCRH, &edtPCHPa});
    for (QLineEdit *edit : {edtPCT, edtPCRH, edtPCHPa})
        edit->installEventFilter(this); // entering one shows the range in the status bar
    layout->addWidget(grp8);

    // The logger's manufacturer offsets as last read, and the button that reads them.
    QGroupBox *offsets = OffsetBox(row, QString(), "grpFactoryOffset", {"_edtTOffset", "_edtHOffset", "_edtPOffset"},
                                   {&_edtTOffset, &_edtHOffset, &_edtPOffset});
    for (QLineEdit *edit : {_edtTOffset, _edtHOffset, _edtPOffset})
        edit->setEnabled(false);
    Button1 = new QPushButton(U("读取厂商偏移数据"), offsets);
    Button1->setObjectName(QStringLiteral("Button1"));
    static_cast<QGridLayout *>(offsets->layout())->addWidget(Button1, 3, 0, 1, 2);
    layout->addWidget(offsets);

    auto *actions = new QVBoxLayout;
    calcPc = new QPushButton(U("计算偏差"), row);
    calcPc->setObjectName(QStringLiteral("calcPc"));
    oneKeyoffset = new QPushButton(U("一键校准"), row);
    oneKeyoffset->setObjectName(QStringLiteral("oneKeyoffset"));
    BitBtn1 = new QPushButton(U("一键清除设备偏差"), row);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnclose = new QPushButton(U("退    出"), row);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    for (QPushButton *button : {calcPc, oneKeyoffset, BitBtn1, btnclose}) {
        // Some room either side of the longest caption.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
        actions->addWidget(button);
    }
    actions->addStretch();
    layout->addLayout(actions);
    layout->addStretch();
    return row;
}

void TfastOffsetFrm::CreateControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    auto *groups = new QGridLayout;
    for (int n = 1; n <= GroupCount; ++n)
        groups->addWidget(CreateGroup(n), (n - 1) / 3, (n - 1) % 3);
    body->addLayout(groups);
    body->addWidget(CreateBottomRow());
    body->addStretch();
    outer->addLayout(body, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setMinimumWidth(200); // grows with its text rather than cutting it
    StatusBar1->addWidget(StatusPanel);
    outer->addWidget(StatusBar1);
}
