#pragma once
// RadioStateCallback: what the radio state monitor tells its owner, once per stack event. True means the
// Bluetooth stack came up (radio on); false a stack-down or any other stack event. It may be empty;
// calling an empty one throws boost::bad_function_call.
#include <boost/function.hpp>

typedef boost::function<void(bool)> RadioStateCallback;
