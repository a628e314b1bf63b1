#include "ChartTestUtil.h"

#include "IniFile.h"
#include "uAbout.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Adds nothing to UiTest: the temporary program folder and MakeGlobals are all these tests need.
class AboutTest : public UiTest
{
};

} // namespace

TEST_F(AboutTest, CaptionsFollowTheLanguage)
{
    struct Case
    {
        int lang;
        const char *caption, *button;
    };
    // MakeGlobals writes an empty language file here, so these captions come from the program
    // alone; 1031 gets "About" without dots, unlike 1033.
    for (const Case &c : {Case{1033, "About...", "OK"}, Case{2052, "关于...", "确定"}, Case{1028, "關於...", "確定"},
                          Case{1031, "About", "OK"}}) {
        SCOPED_TRACE(c.lang);
        MakeGlobals(c.lang);
        const TAboutBoxFrm about;
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(about.OKButton->text(), QString::fromUtf8(c.button));
    }
}

TEST_F(AboutTest, TextsComeFromTheLanguageFile)
{
    // The file content is given inline, so each expected label text can be read straight from this
    // string.
    MakeGlobals(1033, true, "[sys]\nZRBrand=ZR907 Logger\nZRCopyright=ORBEK\nZRComments=For the ZR907 family\n");
    const TAboutBoxFrm about;
    EXPECT_EQ(about.lblProduct->text(), "ZR907 Logger");
    EXPECT_EQ(about.lblVersion->text(), ProgramVersionText());
    EXPECT_EQ(about.lblCopyright->text(), "ORBEK");
    EXPECT_EQ(about.lblComments->text(), "For the ZR907 family");

    // A file without [sys]: the defaults, and the version of the program.
    MakeGlobals(1033, true, "[act]\nactOpen=Open\n");
    const TAboutBoxFrm defaults;
    EXPECT_EQ(defaults.lblProduct->text(), "ZR907");
    EXPECT_EQ(defaults.lblVersion->text(), ProgramVersionText());
    EXPECT_EQ(defaults.lblComments->text(), "");

    // No language file: the English texts built into the program, and the version.
    MakeGlobals(1031, false);
    const TAboutBoxFrm builtIn;
    const IniFile english(TLangIniObj::BuiltInLangFile());
    EXPECT_EQ(builtIn.lblProduct->text(), english.ReadString("sys", "ZRBrand", "?"));
    EXPECT_EQ(builtIn.lblVersion->text(), ProgramVersionText());
    EXPECT_EQ(builtIn.lblCopyright->text(), english.ReadString("sys", "ZRCopyright", "?"));
}

TEST_F(AboutTest, LayoutAndPicture)
{
    MakeGlobals(2052);
    const TAboutBoxFrm about;
    // Geometry is checked in exact pixels, so any change to the form's layout must be mirrored in
    // these rectangles.
    EXPECT_EQ(about.size(), QSize(379, 239));
    EXPECT_EQ(about.Panel1->geometry(), QRect(8, 8, 361, 192));
    EXPECT_EQ(about.imgProgramIcon->geometry(), QRect(12, 4, 337, 89));
    EXPECT_EQ(about.OKButton->geometry(), QRect(138, 206, 75, 25));
    EXPECT_TRUE(about.OKButton->isDefault());
    EXPECT_TRUE(about.lblComments->wordWrap());

    // The picture is really drawn: not empty, and not one flat colour.
    const QImage image = about.imgProgramIcon->pixmap().toImage();
    ASSERT_FALSE(image.isNull());
    // The pixmap is made at the widget's device pixel ratio: at ratio 2 the expected size is 674 x
    // 178.
    EXPECT_EQ(image.size(), QSize(337, 89) * about.devicePixelRatioF());
    int differing = 0;
    const QRgb first = image.pixel(0, 0);
    // Samples every fourth pixel in both directions and counts those unlike the top-left pixel;
    // more than 100 rules out a flat fill, and the centre must not be fully transparent.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            differing += image.pixel(x, y) != first;
    EXPECT_GT(differing, 100);
    EXPECT_NE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0);
}

TEST_F(AboutTest, EveryLineFitsItsLabelInEachLanguage)
{
    for (const int lang : {1033, 2052, 1028}) {
        SCOPED_TRACE(lang);
        MakeGlobals(lang, true, ShippedLangFile(lang));
        TAboutBoxFrm about;
        KeepSnapshot(&about, QStringLiteral("about_%1").arg(lang));
        for (const QLabel *label : {about.lblProduct, about.lblVersion, about.lblCopyright, about.lblComments}) {
            SCOPED_TRACE(label->objectName().toStdString());
            ASSERT_FALSE(label->text().isEmpty());
            // Wrapping labels are measured with TextWordWrap inside their own width; the height of
            // 1000 lets wrapped text grow freely, so the height check compares real need.
            const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
            const QRect needed =
                QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 1000), flags, label->text());
            EXPECT_LE(needed.width(), label->width());
            EXPECT_LE(needed.height(), label->height());
            // Besides fitting its text, each label must lie wholly inside the panel's contents
            // rectangle.
            EXPECT_TRUE(about.Panel1->contentsRect().contains(label->geometry()));
        }
    }
}

TEST_F(AboutTest, ClosesWithOneOrTwo)
{
    MakeGlobals(1033);
    struct Case
    {
        const char *name;
        std::function<void(QWidget *)> answer;
        int result;
    };
    // OK and Enter accept the box with 1; the title bar close and Escape reject it with 2.
    const Case cases[] = {
        {"button", [](QWidget *w) { static_cast<TAboutBoxFrm *>(w)->OKButton->click(); }, 1},
        {"enter", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }, 1},
        {"title bar", [](QWidget *w) { w->close(); }, 2},
        {"escape", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAboutBoxFrm about;
        // AnswerModal queues its action before exec() starts; the timer then fires inside exec()'s
        // own event loop and finds the box as the active modal widget.
        AnswerModal(c.answer);
        EXPECT_EQ(about.exec(), c.result);
    }
}
