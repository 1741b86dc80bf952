#pragma once
// The shared text vocabulary of the wider trading and risk-control system:
// numeric id texts, service names, risk-control task keys, separators,
// back-office table names, order directions and position kinds, and a few
// single values.
//
// Every constant has internal linkage: each source file that includes this
// header holds its own copy, built during static initialisation (before any
// exported operation runs) in declaration order and destroyed in reverse
// order at unload. No operation reads them; they are part of the vocabulary
// the header provides.
#include <string>

namespace pqservice {
namespace vocab {

// ---- numeric id texts (12 stands before 11) ----
static const std::string ID_0 = "0";
static const std::string ID_1 = "1";
static const std::string ID_2 = "2";
static const std::string ID_3 = "3";
static const std::string ID_4 = "4";
static const std::string ID_5 = "5";
static const std::string ID_6 = "6";
static const std::string ID_7 = "7";
static const std::string ID_8 = "8";
static const std::string ID_9 = "9";
static const std::string ID_12 = "12";
static const std::string ID_11 = "11";
static const std::string ID_13 = "13";
static const std::string ID_14 = "14";
static const std::string ID_15 = "15";
static const std::string ID_16 = "16";
static const std::string ID_17 = "17";
static const std::string ID_18 = "18";
static const std::string ID_19 = "19";

// ---- service names ----
static const std::string SERVICE_PQ_LOGIN = "pq_login";
static const std::string SERVICE_PQ_LOGOUT = "pq_logout";
static const std::string SERVICE_FUTURE_TRADE = "future_trade";
static const std::string SERVICE_FUTURE_QUOTE = "future_quote";
static const std::string SERVICE_STOCK_TRADE = "stock_trade";
static const std::string SERVICE_STOCK_QUOTE = "stock_quote";
static const std::string SERVICE_PROXY = "proxy";
static const std::string SERVICE_WEBSERVICE = "webservice";
static const std::string SERVICE_MANAGERSERVICE = "managerservice";
static const std::string SERVICE_TRADINGMONITOR = "tradingmonitor";
static const std::string SERVICE_RISKCONTROL = "riskcontrol";
static const std::string SERVICE_INDEXSERVICE = "indexservice";
static const std::string SERVICE_BROKERSERVICE = "brokerservice";

// ---- risk-control task keys: plain, polling and test key of each scope ----
static const std::string RC_ACC = "rc_acc";
static const std::string RC_ACC_POLLING = "rc_acc_polling";
static const std::string RC_ACC_TEST = "rc_acc_test";
static const std::string RC_PD = "rc_pd";
static const std::string RC_PD_POLLING = "rc_pd_polling";
static const std::string RC_PD_TEST = "rc_pd_test";
static const std::string RC_GD = "rc_gd";
static const std::string RC_GD_POLLING = "rc_gd_polling";
static const std::string RC_GD_TEST = "rc_gd_test";
static const std::string RC_GRP = "rc_grp";
static const std::string RC_GRP_POLLING = "rc_grp_polling";
static const std::string RC_GRP_TEST = "rc_grp_test";
static const std::string RC_PRDGRP = "rc_prdgrp";
static const std::string RC_PRDGRP_POLLING = "rc_prdgrp_polling";
static const std::string RC_PRDGRP_TEST = "rc_prdgrp_test";
static const std::string RC_PDU = "rc_pdu";
static const std::string RC_PDU_POLLING = "rc_pdu_polling";
static const std::string RC_PDU_TEST = "rc_pdu_test";
static const std::string RC_DP = "rc_dp";
static const std::string RC_DP_POLLING = "rc_dp_polling";
static const std::string RC_DP_TEST = "rc_dp_test";

// ---- separators ----
static const std::string SEPARATOR_NONE = "";
static const std::string SEPARATOR_BAR = "|";
static const std::string SEPARATOR_NONE_2 = "";

// ---- back-office table names ----
static const std::string TABLE_ACCOUNT_GROUP = "zv_ardo_account_group";
static const std::string TABLE_ACCOUNT = "zv_ardo_account";
static const std::string TABLE_ASSET = "zv_ardo_asset";
static const std::string TABLE_AUTH_TEMPLATE = "zv_ardo_auth_template";
static const std::string TABLE_CATEGORY = "zv_ardo_category";
static const std::string TABLE_CREDIT = "zv_ardo_credit";
static const std::string TABLE_DATA_STATISTICS = "zv_ardo_data_statistics";
static const std::string TABLE_DEPARTMENT = "zv_ardo_department";
static const std::string TABLE_GRADEFUND = "zv_ardo_gradefund";
static const std::string TABLE_INSTITUTION = "zv_ardo_institution";
static const std::string TABLE_INSTRUMENT_FEE = "zv_ardo_instrument_fee";
static const std::string TABLE_LOAN_REPURCHASE = "zv_ardo_loan_repurchase";
static const std::string TABLE_LOGIN = "zv_ardo_login";
static const std::string TABLE_PLATFORM_AND_BROKER = "zv_ardo_platform_and_broker";
static const std::string TABLE_PRODUCT_GROUP = "zv_ardo_product_group";
static const std::string TABLE_PRODUCT = "zv_ardo_product";
static const std::string TABLE_QUOTER_SOURCE = "zv_ardo_quoter_source";
static const std::string TABLE_RCAPPROVAL = "zv_ardo_rcapproval";
static const std::string TABLE_RCGLOBAL = "zv_ardo_rcglobal";
static const std::string TABLE_RCTEMPLATE = "zv_ardo_rctemplate";
static const std::string TABLE_ROLE = "zv_ardo_role";
static const std::string TABLE_SYS_LOG = "zv_ardo_sys_log";
static const std::string TABLE_SYS_SETTING = "zv_ardo_sys_setting";
static const std::string TABLE_SYS_STATUS = "zv_ardo_sys_status";
static const std::string TABLE_SYS_TOPOLOGY = "zv_ardo_sys_topology";
static const std::string TABLE_TRADEDATE = "zv_ardo_tradedate";
static const std::string TABLE_USER = "zv_ardo_user";
static const std::string TABLE_UTILS = "zv_ardo_utils";
static const std::string TABLE_WELCOME = "zv_ardo_welcome";
static const std::string TABLE_RCREPORT = "zv_ardo_rcreport";
static const std::string TABLE_DISTRIBUTE = "zv_ardo_distribute";
static const std::string TABLE_PORTFOLI = "zv_ardo_portfoli";        // spelt so in the database
static const std::string TABLE_VALUATION = "zv_ardo_valuation";
static const std::string TABLE_NEWPORTFOLI = "zv_ardo_newportfoli";  // spelt so in the database
static const std::string TABLE_OTCDATA = "zv_ardo_otcdata";
static const std::string TABLE_BONDINFO_DETAIL = "zv_ardo_bondinfo_detail";

// ---- order directions and position kinds ----
static const std::string DIRECTION_BUY = "buy";
static const std::string DIRECTION_SELL = "sell";
static const std::string POSITION_POS = "pos";
static const std::string POSITION_COMPACT = "compact";
static const std::string POSITION_BUYPOS = "buypos";
static const std::string POSITION_SELLPOS = "sellpos";

// ---- single values ----
static const std::string SEPARATOR_UNDERSCORE = "_";
static const std::string WORD_SYSTEM = "系统";        // "system"
static const std::string FAR_FUTURE_DATE = "20990101";  // yyyymmdd

}  // namespace vocab
}  // namespace pqservice
