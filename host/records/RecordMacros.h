#pragma once
#include "host/idata/IData.h"

// Declares the IData operations that every record implements in its .cpp.
#define PQ_RECORD_DECL(Class)                                                         \
    std::string getStructDes() const override { return #Class; }                      \
    IData* copy() const override { return new Class(*this); }                         \
    bool bsonValueFromObj(bson::BSONObj obj, bool bFull, const IData* pBase) override; \
    void appendElements(bson::BSONObjBuilder& b) const override;                       \
    std::string getKey() const override;
