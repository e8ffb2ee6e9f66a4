#pragma once
// HandlePtr: one system handle together with the function that releases it.
//
//   HandlePtr m_stopEvent(CreateEventW(NULL, TRUE, FALSE, NULL), CloseHandle);
//   HandlePtr queue(CreateMsgQueue(NULL, &options), CloseMsgQueue);
//
// It is a boost::shared_ptr to void whose deleter is the release function (any function taking the
// handle and returning a BOOL; the result is dropped). boost::shared_ptr gives what the program relies on:
// the count is atomic; the release function runs exactly once, with the stored handle, when the last
// owner lets go, and also when that handle is null; and if the count cannot be allocated while the
// HandlePtr is made, the release function is called at once and std::bad_alloc propagates.
// The raw handle is read with get().
#include <boost/shared_ptr.hpp>

#include "platform/types.h"

typedef boost::shared_ptr<void> HandlePtr;
