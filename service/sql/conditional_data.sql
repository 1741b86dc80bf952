-- Sample conditional categories, matching the sample instrument universe
-- (../data/instruments.tsv). Loaded after conditional.sql.

-- Stock options expiring within 30 days of the trading day (scope 1501, all
-- stock options; condition type 2902, days to expiry, 0 to 30 inclusive).
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (50001, '近月到期股票期权', '30天内到期的股票期权', 6, 3, 1, 'conditional');
INSERT INTO pq_conditional_category (category_id, scope_category_id, condition_type, lower_type, lower_value,
    upper_type, upper_value) VALUES (50001, 1501, 2902, 1, 0, 1, 30);

-- Exchange bonds whose issuer is rated AA or better (scope 1020, all
-- exchange bonds; condition type 4001, corporate rating, at least 'AA').
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (50002, 'AA及以上主体评级债券', '发行人主体评级不低于AA的交易所债券', 6, 0, 1, 'conditional');
INSERT INTO pq_conditional_category (category_id, scope_category_id, condition_type, lower_type, lower_text)
    VALUES (50002, 1020, 4001, 1, 'AA');

-- Stocks of the core pool listed for at most a year (scope 10001, a custom
-- category, so the script computes the members; condition type 2901, days
-- since the listing, at most 365).
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (50003, '核心池次新股', '核心股票池中上市不满一年的股票', 6, 0, 1, 'conditional');
INSERT INTO pq_conditional_category (category_id, scope_category_id, condition_type, lower_type, lower_value,
    upper_type, upper_value) VALUES (50003, 10001, 2901, 1, 0, 1, 365);

-- OTC fund plans of the manager M001 (scope 5503, every OTC plan; condition
-- type 3056, manager id).
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (50004, 'M001管理的场外产品', '', 6, 24, 1, 'conditional');
INSERT INTO pq_conditional_category (category_id, scope_category_id, condition_type, str_value)
    VALUES (50004, 5503, 3056, 'M001');
