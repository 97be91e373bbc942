#pragma once

#include "cloud/firestore/api/error.h"

namespace firestore::cloud {

// What the answer to a Commit says about the batch.
enum class CommitOutcome {
    Applied,     // acknowledged
    Rejected,    // refused by the server for good (permission, precondition, bad argument...)
    NotApplied,  // refused for now (contention, quota, an expired token): try again later
    Unknown,     // no answer from the server: the batch may or may not have been applied
};

inline CommitOutcome commitOutcome(const Error& error)
{
    switch (error.code) {
    case ErrorCode::Ok:
        return CommitOutcome::Applied;
    case ErrorCode::Aborted:
    case ErrorCode::ResourceExhausted:
    case ErrorCode::Unauthenticated:
        return CommitOutcome::NotApplied;
    case ErrorCode::Unavailable:
    case ErrorCode::DeadlineExceeded:
    case ErrorCode::Cancelled:
    case ErrorCode::Unknown:
    case ErrorCode::Internal:
        return CommitOutcome::Unknown;
    default:
        return CommitOutcome::Rejected;
    }
}

}  // namespace firestore::cloud
