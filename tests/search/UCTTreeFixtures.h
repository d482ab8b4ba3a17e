// Test helpers for whole searches: the settings a search reads, kept and restored around each test.
#pragma once

#include <gtest/gtest.h>

#include "gtp/Settings.h"
#include "tests/search/SearchFixtures.h"

// The search settings of SearchSettingsTest, plus the fields that bound a whole search: no
// library, no networks, a playout limit. Every field is put back when the test ends.
class UCTTreeTest : public SearchSettingsTest {
protected:
    void SetUp() override {
        SearchSettingsTest::SetUp();
        saved_max_playouts = Settings::max_playouts;
        saved_use_book = Settings::use_book;
        saved_use_nets = Settings::use_nets;
        saved_quiet = Settings::quiet;
        saved_value_eval_visits = Settings::value_eval_visits;
        Settings::max_playouts = 200;
        Settings::use_book = false;
        Settings::use_nets = false;
        Settings::quiet = true;
    }
    void TearDown() override {
        Settings::max_playouts = saved_max_playouts;
        Settings::use_book = saved_use_book;
        Settings::use_nets = saved_use_nets;
        Settings::quiet = saved_quiet;
        Settings::value_eval_visits = saved_value_eval_visits;
        SearchSettingsTest::TearDown();
    }

private:
    int saved_max_playouts = 0;
    bool saved_use_book = false;
    bool saved_use_nets = false;
    bool saved_quiet = false;
    int saved_value_eval_visits = 0;
};
