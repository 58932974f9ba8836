#pragma once

#include <QString>

namespace platform::soap {

// Registers a contract unit from its description: lines of words, in the order
// in which the unit registers them (a line that starts
// with # is a comment).
//
//   namespace ALIAS URI                       an alias for the lines below
//   interface NAME NAMESPACE                  then: style document|rpc|http-get|http-post,
//                                             encoding NAME, action PATTERN
//   operation NAME [result=TYPE|-] [return=NAME] [external=NAME] [optional] [nillable]
//     param NAME TYPE [out|inout] [nillable]
//   class NAME NAMESPACE [XMLNAME]
//     member NAME TYPE [optional]
//   array NAME NAMESPACE ITEMTYPE [XMLNAME] [item=NAME]
//   enum NAME NAMESPACE [XMLNAME] [values=V1,V2,...]
//   string NAME NAMESPACE [XMLNAME]
//   property CLASS NAME [external=NAME] [item=NAME]
//
// Only the options shown are known on each line; another key is an error.
// A result is named after the operation followed by "Result" unless return=
// says otherwise; without result= its type is not known (anyType).
class ContractDescription {
public:
    static void registerUnit(const QString& unit, const QString& description);
};

} // namespace platform::soap
