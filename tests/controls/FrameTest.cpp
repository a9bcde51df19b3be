// The caption buttons and the layout pass after a change of size.
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "support/MainWindow.h"

using namespace test;

namespace {
class Frame : public MainWindowTest {};
}

TEST_F(Frame, MaximiseTogglesAndKeepsTheCaptionButtonsAtTheRightEdge)
{
    TMainForm& f = *Open();
    f.Show();
    for (TWindowState expected : {TWindowState::wsMaximized, TWindowState::wsNormal}) {
        f.MaximizeButton->OnMouseDown(f.MaximizeButton, TMouseButton::mbLeft, ssLeft, 2, 2);
        EXPECT_EQ(f.WindowState(), expected);
        EXPECT_EQ(f.MinimizeButton->Left(), f.Width() - 110);
        EXPECT_EQ(f.MaximizeButton->Left(), f.Width() - 70);
        EXPECT_EQ(f.CloseButton->Left(), f.Width() - 30);
    }
}

TEST_F(Frame, MinimiseActsOnTheReleaseAndCloseOnThePress)
{
    TMainForm& f = *Open();
    f.Show();
    f.MinimizeButton->OnMouseDown(f.MinimizeButton, TMouseButton::mbLeft, ssLeft, 2, 2);
    EXPECT_EQ(f.WindowState(), TWindowState::wsNormal);
    f.MinimizeButton->OnMouseUp(f.MinimizeButton, TMouseButton::mbLeft, 0, 2, 2);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMinimized);
    f.CloseButton->OnMouseDown(f.CloseButton, TMouseButton::mbLeft, ssLeft, 2, 2);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(ReadFile("setting.ini"), "[Theme]\r\nDir=default\r\n");
}

TEST_F(Frame, AChangeOfSizePlacesTheWidthDependentControls)
{
    TMainForm& f = *Open();
    f.Label3->SetCaption(std::string(10, 'x'));
    f.SetBounds(f.Left(), f.Top(), 1000, 700);
    struct Figure {
        const char* what;
        int actual, expected;
    };
    const Figure figures[] = {
        {"Addressbar width", f.Addressbar->Width(), 575},
        {"AddressBack width", f.AddressBack->Width(), 600},
        {"SearchBar left", f.SearchBar->Left(), 877},
        {"SearchBack left", f.SearchBack->Left(), 850},
        {"SearchIcon left", f.SearchIcon->Left(), 855},
        {"CloseButton left", f.CloseButton->Left(), 970},
        {"Label2 top", f.Label2->Top(), 678},
        {"Label3 left", f.Label3->Left(), 495},
        {"toolbar width", f.ToolBarPanel->Width(), 1000},
        {"footer top", f.Image7->Top(), 675},
    };
    for (const Figure& fig : figures) EXPECT_EQ(fig.actual, fig.expected) << fig.what;
}
