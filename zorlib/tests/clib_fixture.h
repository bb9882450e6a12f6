// Creates the general routine object by name, as the program does: the
// build's libzorlib.so is registered, then "LibClass.CLib" is created.
#pragma once

#include "zorlib/clib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

std::shared_ptr<zorlib::_CLib> CreateCLibByName();

class CLibTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::shared_ptr<zorlib::_CLib> lib;
};
