// The main frame's stored placement: parsing, defaults, the empty-rectangle and maximise rules,
// what a closing window stores, and its frame kept on a screen.

#include "app/framework/WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

using fw::PlacementRect;

TEST(Placement, RestorePlanTable)
{
    struct Row {
        const char* text;
        bool applies;
        PlacementRect normal;
        bool maximise;
    } rows[] = {
        {"0,1,-1,-1,-1,-1,64,64,918,832", true, {64, 64, 918, 832}, false},   // the default
        {"0,3,-1,-1,-1,-1,0,0,0,0", true, {0, 0, 800, 600}, true},            // empty rect, maximised
        {"0,1,0,0,0,0,100,100,50,400", true, {0, 0, 800, 600}, false},        // right < left: empty
        {"2,1,-1,-1,-1,-1, 10, 20, 30, 40 trailing", true, {10, 20, 30, 40}, false}, // blanks, tail
        {"0,1,-1,-1,-1,-1,64,64,918", false, {}, false},                      // nine numbers
        {"", false, {}, false},
        {"garbage", false, {}, false},
        {"0,1,-1,-1,-1,-1,64,64,918,x", false, {}, false},
        {"0,1,-1,-1,-1,-1,64,64,99999999999,832", false, {}, false},          // out of range
        {"0;1;-1;-1;-1;-1;64;64;918;832", false, {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const auto plan = fw::PlanPlacementRestore(r.text);
        ASSERT_EQ(plan.has_value(), r.applies);
        if (plan) {
            EXPECT_EQ(plan->normal, r.normal);
            EXPECT_EQ(plan->maximise, r.maximise);
        }
    }
}

TEST(Placement, FormatWritesFlagsAsZeroAndRoundTrips)
{
    fw::WindowPlacement p;
    p.flags = 7;
    p.showCmd = 3;
    p.normal = {-5, 10, 1200, 900};
    const std::string text = fw::FormatPlacement(p);
    EXPECT_EQ(text, "0,3,-1,-1,-1,-1,-5,10,1200,900");
    const auto back = fw::ParsePlacement(text);
    ASSERT_TRUE(back);
    p.flags = 0;
    EXPECT_EQ(*back, p);
}

// A stored rectangle comes back with the window manager's frame around it (title bar and
// borders) whole on a screen: the one that holds the most of it, else the first (the primary).
TEST(Placement, OffScreenRectangleComesBackWithItsFrameWholeOnAScreen)
{
    using Screens = std::vector<PlacementRect>;
    const PlacementRect hd{0, 0, 1920, 1080}, right{1920, 0, 3200, 1024};
    const fw::FrameMargins none{}, frame{1, 24, 1, 1};
    struct Row {
        const char* what;
        PlacementRect client;
        fw::FrameMargins margins;
        Screens screens;
        PlacementRect expected;
    } rows[] = {
        {"beyond the bottom right", {5000, 3000, 5800, 3600}, none, {hd}, {1120, 480, 1920, 1080}},
        {"beyond the top left", {-900, -50, -100, 550}, none, {hd}, {0, 0, 800, 600}},
        {"larger than the screen", {10, 10, 5000, 5000}, none, {hd}, {0, 0, 1920, 1080}},
        {"on the screen", {64, 64, 918, 832}, none, {hd}, {64, 64, 918, 832}},
        {"its title bar on the screen already", {64, 64, 918, 832}, frame, {hd}, {64, 64, 918, 832}},
        {"client at the corner: the title bar comes down", {0, 0, 640, 480}, frame, {hd}, {1, 24, 641, 504}},
        {"client beyond the bottom right: the borders come in", {1280, 600, 1920, 1080}, frame, {hd},
         {1279, 599, 1919, 1079}},
        {"larger than the screen: the frame fills it", {0, 0, 1920, 1080}, frame, {hd}, {1, 24, 1919, 1079}},
        {"on the second screen, title bar above it", {2000, 0, 2800, 600}, frame, {hd, right}, {2000, 24, 2800, 624}},
        {"mostly on the second screen stays there", {1800, 100, 2600, 700}, frame, {hd, right}, {1921, 100, 2721, 700}},
        {"on no screen: the first", {9000, 100, 9800, 700}, frame, {hd, right}, {1119, 100, 1919, 700}},
        {"no screen: left as it is", {-500, -500, 0, 0}, frame, {}, {-500, -500, 0, 0}},
        {"a screen narrower than the borders", {0, 0, 640, 480}, {30, 30, 30, 30}, {{0, 0, 40, 40}}, {30, 30, 30, 30}},
        {"at the ends of the numbers", {INT32_MIN, INT32_MIN, INT32_MIN + 800, INT32_MIN + 600}, frame, {hd},
         {1, 24, 800, 600}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(fw::FitFrameOnScreens(r.client, r.margins, r.screens), r.expected) << r.what;
    // Without a frame on one screen the fit is the screen's alone.
    for (const Row& r : rows) {
        if (r.screens.size() == 1 && r.margins.top == 0) {
            EXPECT_EQ(fw::FitOnScreen(r.client, r.screens[0]), r.expected) << r.what;
        }
    }
}

// What the main window writes when it closes: nothing when it was never shown in this run (its
// placement then is the one it was made with, not the user's); else its state and rectangle.
TEST(Placement, WhatAClosingWindowStores)
{
    const PlacementRect r{10, 20, 1110, 820};
    struct Row {
        const char* what;
        fw::WindowSeen window;
        std::optional<std::string> stored;
    } rows[] = {
        {"never shown", {false, false, false, {0, 0, 640, 480}}, std::nullopt},
        {"never shown, made maximised", {false, true, false, r}, std::nullopt},
        {"shown", {true, false, false, r}, "0,1,-1,-1,-1,-1,10,20,1110,820"},
        {"maximised", {true, true, false, r}, "0,3,-1,-1,-1,-1,10,20,1110,820"},
        {"minimised", {true, false, true, r}, "0,2,-1,-1,-1,-1,10,20,1110,820"},
    };
    for (const Row& row : rows) {
        const auto p = fw::PlacementToStore(row.window);
        EXPECT_EQ(p ? std::optional<std::string>(fw::FormatPlacement(*p)) : std::nullopt, row.stored) << row.what;
    }
}

TEST(Placement, ToolWindowsCascadeOverTheWorkAreaAndStartOverWhenItIsFull)
{
    using P = fw::PlacementPoint;
    using Held = std::vector<P>;
    // The frame's work area below its menu and toolbar: x 10..810, y 100..600.
    const PlacementRect area{10, 100, 810, 600};
    struct Row {
        const char* what;
        int w, h;
        Held held;
        std::optional<P> expected;
    };
    const Row rows[] = {
        {"the first at the corner", 400, 300, {}, P{10, 100}},
        {"the next one step on", 400, 300, {{10, 100}}, P{40, 130}},
        {"a window moved a little still holds its place", 400, 300, {{22, 87}}, P{40, 130}},
        {"a place freed is taken again", 400, 300, {{40, 130}, {70, 160}}, P{10, 100}},
        {"room for (500 - 250) / 30 + 1 = 9 places; the tenth starts over", 400, 250,
         {{10, 100}, {40, 130}, {70, 160}, {100, 190}, {130, 220}, {160, 250}, {190, 280}, {220, 310}, {250, 340}},
         P{10, 100}},
        {"a window larger than the area cascades over its upper-left half", 1200, 900, {{10, 100}}, P{40, 130}},
        {"no work area: left where it is", 400, 300, {}, std::nullopt},
    };
    for (const Row& r : rows) {
        const PlacementRect a = r.expected ? area : PlacementRect{};
        EXPECT_EQ(fw::CascadeOverWorkArea(a, r.w, r.h, r.held, 30), r.expected) << r.what;
    }
}
