-- Reference data of the script category service: bond, fund and market
-- figures answered one instrument at a time, and the record tables that the
-- service loads whole (OTC fund plans, off-exchange issuance, bond issuers,
-- interbank bonds and their extra information). Written in the SQL that
-- SQLite and MySQL share. A figure stored as NULL is one the instrument does
-- not have: the script answers "null" for it.

-- Bond figures and issue data by instrument. Dates held as numbers are
-- yyyymmdd; start_trade_date is the text yyyymmdd.
CREATE TABLE IF NOT EXISTS pq_ref_bond (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    remain_year DOUBLE PRECISION,
    modified_duration DOUBLE PRECISION,
    duration DOUBLE PRECISION,
    basis_point_value DOUBLE PRECISION,
    bond_period DOUBLE PRECISION,
    exercise_period DOUBLE PRECISION,
    purchase_start_date DOUBLE PRECISION,
    start_trade_date VARCHAR(16),
    issue_scale DOUBLE PRECISION,
    issue_volume DOUBLE PRECISION,
    issue_balance DOUBLE PRECISION,
    issue_id VARCHAR(64),
    issue_name VARCHAR(256),
    issuer_id VARCHAR(64),
    PRIMARY KEY (market, code)
);

-- Credit ratings of the issuing company and of the bond, current and
-- previous.
CREATE TABLE IF NOT EXISTS pq_ref_rating (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    company_credit VARCHAR(16),
    bond_credit VARCHAR(16),
    pre_company_credit VARCHAR(16),
    pre_bond_credit VARCHAR(16),
    PRIMARY KEY (market, code)
);

-- Prices and net valuations by instrument.
CREATE TABLE IF NOT EXISTS pq_ref_valuation (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    secu_price DOUBLE PRECISION,
    clear_price DOUBLE PRECISION,
    dirty_price DOUBLE PRECISION,
    full_debt_net_valuation DOUBLE PRECISION,
    full_secu_net_valuation DOUBLE PRECISION,
    pre_debt_net_valuation DOUBLE PRECISION,
    pre_secu_net_valuation DOUBLE PRECISION,
    PRIMARY KEY (market, code)
);

-- Fund scales and net values.
CREATE TABLE IF NOT EXISTS pq_ref_fund (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    share_scale DOUBLE PRECISION,
    capital_scale DOUBLE PRECISION,
    recent_disclosure_net_value DOUBLE PRECISION,
    pre_quarter_asset DOUBLE PRECISION,
    PRIMARY KEY (market, code)
);

-- The managers of a product by manager type (the condition types
-- 3056-3059 of conditional categories).
CREATE TABLE IF NOT EXISTS pq_ref_fund_manager (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    manager_type INTEGER NOT NULL,
    manager_id VARCHAR(64) NOT NULL,
    PRIMARY KEY (market, code, manager_type)
);

-- Float shares and the daily turnover rate of the recent year.
CREATE TABLE IF NOT EXISTS pq_ref_trading (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    afloats DOUBLE PRECISION,
    turnover_rate DOUBLE PRECISION,
    PRIMARY KEY (market, code)
);

-- Average volumes by period text (such as '5D', '20D').
CREATE TABLE IF NOT EXISTS pq_ref_vol_avg (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    period VARCHAR(32) NOT NULL,
    vol_avg DOUBLE PRECISION,
    PRIMARY KEY (market, code, period)
);

-- Valuation prices by price kind text (such as 'clean', 'dirty').
CREATE TABLE IF NOT EXISTS pq_ref_valuation_price (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    price_kind VARCHAR(32) NOT NULL,
    price VARCHAR(64),
    PRIMARY KEY (market, code, price_kind)
);

-- Special modified durations by duration kind (an integer).
CREATE TABLE IF NOT EXISTS pq_ref_special_duration (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    duration_kind INTEGER NOT NULL,
    duration VARCHAR(64),
    PRIMARY KEY (market, code, duration_kind)
);

-- The previous price of interbank bonds by code.
CREATE TABLE IF NOT EXISTS pq_ref_ibank_price (
    code VARCHAR(32) NOT NULL PRIMARY KEY,
    pre_price DOUBLE PRECISION
);

-- Rating downgrades, one text each, in seq order.
CREATE TABLE IF NOT EXISTS pq_ref_degrade (
    seq INTEGER NOT NULL PRIMARY KEY,
    info VARCHAR(512) NOT NULL
);

-- OTC fund plans.
CREATE TABLE IF NOT EXISTS pq_ref_fund_plan (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    name VARCHAR(128) NOT NULL DEFAULT '',
    plan_kind INTEGER NOT NULL DEFAULT 0,
    plan_sub_kind INTEGER NOT NULL DEFAULT 0,
    kind_code VARCHAR(16) NOT NULL DEFAULT '',
    sub_kind_code VARCHAR(16) NOT NULL DEFAULT '',
    PRIMARY KEY (market, code)
);

-- Off-exchange IPO issuance (market_type 0 Shanghai, 1 Shenzhen).
CREATE TABLE IF NOT EXISTS pq_ref_issuance (
    market_type INTEGER NOT NULL,
    secu_code VARCHAR(32) NOT NULL,
    secu_name VARCHAR(128) NOT NULL DEFAULT '',
    issue_date VARCHAR(16) NOT NULL,
    PRIMARY KEY (market_type, secu_code)
);

-- Reports of bond issuers, one row per report period.
CREATE TABLE IF NOT EXISTS pq_ref_bond_issuer (
    issuer_id VARCHAR(64) NOT NULL,
    report_date VARCHAR(16) NOT NULL,
    issuer_name VARCHAR(256) NOT NULL DEFAULT '',
    net_profit DOUBLE PRECISION NOT NULL DEFAULT 0,
    debt_ratio DOUBLE PRECISION NOT NULL DEFAULT 0,
    PRIMARY KEY (issuer_id, report_date)
);

-- Interbank bonds listed from list_date to maturity_date (yyyymmdd, both
-- included).
CREATE TABLE IF NOT EXISTS pq_ref_ibank_bond (
    code VARCHAR(32) NOT NULL PRIMARY KEY,
    name VARCHAR(128) NOT NULL DEFAULT '',
    list_date VARCHAR(16) NOT NULL,
    maturity_date VARCHAR(16) NOT NULL,
    pre_close DOUBLE PRECISION NOT NULL DEFAULT 0,
    price_tick DOUBLE PRECISION NOT NULL DEFAULT 0.0001,
    volume_multiple INTEGER NOT NULL DEFAULT 1
);

-- Extra information of interbank bonds: an 8-byte value the host keeps with
-- the bond.
CREATE TABLE IF NOT EXISTS pq_ref_ibank_extra (
    bond_code VARCHAR(32) NOT NULL PRIMARY KEY,
    bond_name VARCHAR(128) NOT NULL DEFAULT '',
    extra_value BIGINT NOT NULL DEFAULT 0
);
