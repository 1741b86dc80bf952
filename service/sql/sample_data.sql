-- Sample data of the service database, matching the sample instrument
-- universe (../data/instruments.tsv). Loaded after schema.sql; the scripts
-- load it themselves into a new SQLite database.

-- Custom categories (10001-20000): explicit member lists of institution 1.
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (10001, '核心股票池', '投资部核心股票', 0, 0, 1, 'custom');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (10002, '禁投股票池', '风控部禁止投资的股票', 0, 0, 1, 'custom');

-- Script-defined categories (20001-40000).
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (20001, 'ST风险警示股', '名称含ST的沪深京股票', 2, 0, -1, 'script');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (20002, '科创板股票', '上交所688开头的股票', 2, 0, -1, 'script');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (20003, '创业板股票', '深交所300、301开头的股票', 2, 0, -1, 'script');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (21001, '重点关注债券', '', 3, 0, -1, 'script');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (30001, '港股通重点标的', '', 2, 7, -1, 'script');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (35001, '金融业股票', '', 12, 0, -1, 'industry');

-- Issuer categories (120001-130999): issuers listed under the market ISSUER.
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (120001, '重点发行人', '', 0, -1, -1, 'issuer');

-- Members.
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SH', '600000');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SH', '600001');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SH', '600002');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SH', '600003');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SH', '600004');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SZ', '000001');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SZ', '000002');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10001, 'SZ', '000003');

INSERT INTO pq_category_item (category_id, market, code) VALUES (10002, 'SH', '600010');
INSERT INTO pq_category_item (category_id, market, code) VALUES (10002, 'SZ', '300001');
-- A Beijing stock under its former code: BJ 920001 lists it as second code.
INSERT INTO pq_category_item (category_id, market, code) VALUES (10002, 'BJ', '830001');

INSERT INTO pq_category_item (category_id, market, code) VALUES (21001, 'SH', '110040');
INSERT INTO pq_category_item (category_id, market, code) VALUES (21001, 'SH', '122000');
INSERT INTO pq_category_item (category_id, market, code) VALUES (21001, 'SZ', '127001');

INSERT INTO pq_category_item (category_id, market, code) VALUES (30001, 'HGT', '00001');
INSERT INTO pq_category_item (category_id, market, code) VALUES (30001, 'HGT', '00002');
INSERT INTO pq_category_item (category_id, market, code) VALUES (30001, 'HGT', '00003');
INSERT INTO pq_category_item (category_id, market, code) VALUES (30001, 'SGT', '00141');
INSERT INTO pq_category_item (category_id, market, code) VALUES (30001, 'SGT', '00142');

INSERT INTO pq_category_item (category_id, market, code) VALUES (35001, 'SZ', '000003');
INSERT INTO pq_category_item (category_id, market, code) VALUES (35001, 'SH', '601000');
INSERT INTO pq_category_item (category_id, market, code) VALUES (35001, 'SH', '601004');

INSERT INTO pq_category_item (category_id, market, code) VALUES (120001, 'ISSUER', 'ISS0101');
INSERT INTO pq_category_item (category_id, market, code) VALUES (120001, 'ISSUER', 'GOV0001');

-- Rules of the script-defined categories.
INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES (20001, 1, 'SH', 'name', 'contains', 'ST');
INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES (20001, 2, 'SZ', 'name', 'contains', 'ST');
INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES (20001, 3, 'BJ', 'name', 'contains', 'ST');
INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES (20002, 1, 'SH', 'code', 'prefix', '688');
INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES (20003, 1, 'SZ', 'code', 'prefix', '300');
INSERT INTO pq_category_rule (category_id, rule_no, market, field, op, pattern) VALUES (20003, 2, 'SZ', 'code', 'prefix', '301');

-- A/H shares.
INSERT INTO pq_ah_pair (a_market, a_code, h_market, h_code) VALUES ('SH', '601000', 'HK', '00001');
INSERT INTO pq_ah_pair (a_market, a_code, h_market, h_code) VALUES ('SH', '601001', 'HK', '00002');
INSERT INTO pq_ah_pair (a_market, a_code, h_market, h_code) VALUES ('SH', '601002', 'HK', '00004');
INSERT INTO pq_ah_pair (a_market, a_code, h_market, h_code) VALUES ('SZ', '000002', 'HK', '00003');
INSERT INTO pq_ah_pair (a_market, a_code, h_market, h_code) VALUES ('SZ', '000003', 'HK', '00005');

INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('SH', '601000', 7200000000, 9000000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('SH', '601001', 1500000000, 2100000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('SH', '601002', 830000000, 1200000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('SZ', '000002', 960000000, 1160000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('SZ', '000003', 410000000, 520000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('HK', '00001', 1800000000, 1800000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('HK', '00002', 600000000, 600000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('HK', '00004', 370000000, 370000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('HK', '00003', 200000000, 200000000);
INSERT INTO pq_ah_volume (market, code, float_volume, total_volume) VALUES ('HK', '00005', 110000000, 110000000);

-- Industries and stock details.
INSERT INTO pq_industry (industry_id, name) VALUES ('C39', '计算机、通信和其他电子设备制造业');
INSERT INTO pq_industry (industry_id, name) VALUES ('D44', '电力、热力生产和供应业');
INSERT INTO pq_industry (industry_id, name) VALUES ('I65', '软件和信息技术服务业');
INSERT INTO pq_industry (industry_id, name) VALUES ('J66', '货币金融服务');
INSERT INTO pq_industry (industry_id, name) VALUES ('J67', '资本市场服务');
INSERT INTO pq_industry (industry_id, name) VALUES ('J68', '保险业');

INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SH', '600000', '东方宏软件', 'I65');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SH', '600004', '中天宇软件', 'I65');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SH', '600009', '金陵海能源', 'D44');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SH', '601000', '齐鲁丰保险', 'J68');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SH', '601004', '中原盛证券', 'J67');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SZ', '000001', '燕赵华通信', 'C39');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SZ', '000003', '泰山新银行', 'J66');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SZ', '000004', '北辰辰电力', 'D44');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SZ', '000005', '渤海辰半导体', 'C39');
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SZ', '300002', '岭南鑫半导体', 'C39');
-- A stock without industry: the service drops it.
INSERT INTO pq_stock_detail (market, code, name, industry_id) VALUES ('SZ', '300003', '燕赵信有色', '');

-- Strategy ids.
INSERT INTO pq_strategy (strategy_no, strategy_id) VALUES (1, 'STG-ALPHA-001');
INSERT INTO pq_strategy (strategy_no, strategy_id) VALUES (2, 'STG-HEDGE-002');
INSERT INTO pq_strategy (strategy_no, strategy_id) VALUES (3, '量化对冲3号');
