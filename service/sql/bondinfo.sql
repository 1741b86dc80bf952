-- Bond reference data that the catalogue's script serves. Written in the
-- SQL that SQLite and MySQL share; applied once per database by the scripts
-- (pqdb.lua), after schema.sql.

-- The information items of a bond, as key and value texts in the order of
-- `item_no` (issuer, coupon, maturity, ratings and the like).
CREATE TABLE IF NOT EXISTS pq_bond_info (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    item_no INTEGER NOT NULL,
    item_key VARCHAR(64) NOT NULL,
    item_value VARCHAR(256) NOT NULL DEFAULT '',
    PRIMARY KEY (market, code, item_no)
);

-- Bond valuations by valuation date (yyyymmdd): the valuation of the first
-- source, of the second source and the fallback value; NULL where a source
-- has no value. The catalogue takes the first value when it is usable, else
-- the second, else the fallback.
CREATE TABLE IF NOT EXISTS pq_bond_valuation (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    valuation_date VARCHAR(8) NOT NULL,
    valuation_first DOUBLE PRECISION,
    valuation_second DOUBLE PRECISION,
    valuation_fallback DOUBLE PRECISION,
    duration DOUBLE PRECISION,
    convexity DOUBLE PRECISION,
    PRIMARY KEY (market, code, valuation_date)
);
